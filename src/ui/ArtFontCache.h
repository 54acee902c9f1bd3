#pragma once

#include <map>
#include <string>

#include "core/ServiceInstance.h"
#include "engine/base/Counted.h"

class ArtFont;

// The art fonts by name, each held with a reference; fonts are loaded from list files.
class ArtFontCache : public brisk::Counted {
public:
    static ArtFontCache* getInstance();
    static void destroyInstance();
    static ServiceInstance<ArtFontCache> _instance;

    bool init() { return true; }
    ~ArtFontCache() override;

    ArtFont* getFont(const std::string& name) const;
    // A null font is ignored; a different font under a known name replaces (and releases) the old one.
    void insertFont(const std::string& name, ArtFont* font);
    void removeFont(const std::string& name);
    void clearAllCachedFonts();
    // A JSON object of font name -> font file, relative to the list file's folder; nothing when the list
    // file does not exist. Fonts whose file does not exist are skipped.
    void preloadFontsByFile(const std::string& fileName);

private:
    std::map<std::string, ArtFont*> fonts_;
};
