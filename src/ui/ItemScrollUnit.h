#pragma once

#include <functional>

#include "ui/SmartNode.h"

// One recyclable cell of a scroll switcher: it shows one data index at a time and tells its owner when
// it is given another index and when it becomes the focused cell. Cells are linked into a strip through
// their neighbours on the negative (`_prevUnit`) and positive (`_nextUnit`) side of the scroll axis.
class ItemScrollUnit : public SmartNode {
public:
    using ResetCallback = std::function<void(int)>;
    using SelectedCallback = std::function<void()>;

    static ItemScrollUnit* create();

    // Empty callables are stored as no-ops.
    void setOnUnitReset(const ResetCallback& callback);
    void setOnSelectedUnit(const SelectedCallback& callback);

    // Gives the cell a data index; the reset callback runs only when the index changes.
    virtual void resetUnit(int index);
    virtual void selectUnit();
    // Runs the reset callback again for the current index.
    void doResetUnit();
    int getCurrentIndex() const { return _currentIndex; }

    // Steps along `_nextUnit` (right) or `_prevUnit` (left) to `other`: 0 for this cell; when `other`
    // does not lie that way, the number of cells there are on that side.
    int checkDistanceRight(const ItemScrollUnit* other) const;
    int checkDistanceLeft(const ItemScrollUnit* other) const;

    ItemScrollUnit* _prevUnit = nullptr;
    ItemScrollUnit* _nextUnit = nullptr;

    ItemScrollUnit();

private:
    int _currentIndex = -1;
    ResetCallback _onUnitReset;
    SelectedCallback _onSelectedUnit;
    MyLuaHandler _luaReset;
    MyLuaHandler _luaSelected;
};
