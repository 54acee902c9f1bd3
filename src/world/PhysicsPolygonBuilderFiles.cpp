// The file side of the polygon builder: resolving and reading the property-list file.
#include "world/PhysicsPolygonBuilder.h"

#include "core/GameIOTools.h"
#include "engine/platform/PropertyList.h"

void PhysicsPolygonBuilder::createPolygon(const std::string& path, PhysicsPolygonList& polygons, bool flipX,
                                          bool flipY) const {
    polygons.clear();
    GameIOTools* io = GameIOTools::getInstance();
    if (io == nullptr) return;
    const std::string resolved = io->getCorrectFilePath(path);
    if (resolved.empty()) return;
    brisk::ValueMap root;
    if (!brisk::PropertyList::readFile(resolved, root)) return;
    createPolygonFromMap(root, polygons, flipX, flipY, path);
}
