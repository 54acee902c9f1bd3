#pragma once

#include "ui/ItemScrollSwitcher.h"
#include "ui/KitEngine.h"

// A scrolling grid list on the switcher's dragging, gliding and settling: items stand in columns of
// `perLine` cells and the list scrolls horizontally; only a window of cells exists, refilled as they
// leave the view. The ends bounce; a fling comes to rest on a column boundary. Cells are never scaled
// and nothing is reported as selected. Touches beside the list (on cells scrolled out of sight) are
// swallowed; touches on the cells themselves also reach the cells' own buttons.
class ItemScrollListX : public ItemScrollSwitcher {
public:
    static constexpr float kBounceShare = 0.02f;
    static constexpr float kBounceSeconds = 0.2f;
    static constexpr float kMaxBounceSpacings = 50.0f;
    static constexpr float kRestSeconds = 1.0f;

    static ItemScrollListX* create(const brisk::Size& size, const brisk::Vec2& origin, const brisk::Vec2& step,
                                   int perLine);
    static ItemScrollListX* create(const brisk::Size& size, const brisk::Vec2& origin, const brisk::Vec2& step,
                                   int perLine, brisk::ImageFrame* plate, int inset, brisk::ImageFrame* innerBackground);
    static ItemScrollListX* create(const brisk::Size& size, const brisk::Vec2& origin, const brisk::Vec2& step,
                                   int perLine, const std::string& plate, int inset, const std::string& innerBackground);
    // Null when the plate picture does not load.
    static ItemScrollListX* createcreateWithPicture(const brisk::Size& size, const brisk::Vec2& origin,
                                                    const brisk::Vec2& step, int perLine, const std::string& plateFile,
                                                    int inset, const std::string& innerBackgroundFile);
    ~ItemScrollListX() override = default;

    using ItemScrollSwitcher::init;
    virtual bool init(const brisk::Size& size, const brisk::Vec2& origin, const brisk::Vec2& step, int perLine,
                      brisk::ImageFrame* plate, int inset, brisk::ImageFrame* innerBackground);
    void onExit() override;
    void moveUnits(float step) override;
    void confirmMotion(float dt) override;
    void shakeMotion() override;
    void selectUnit(int index) override;
    void insertUnits(int count, const UnitFactory& factory) override;
    virtual void dragBySpeed(float step);
    virtual const brisk::Vec2& getUnitPosition(int index);
    bool onBlockBegan(brisk::Touch* touch, brisk::Event* event);

    brisk::Node* getUnitLayer() const { return _unitLayer; }
    float getViewLength() const { return _viewLength; }
    float getScrollLimit() const { return _scrollLimit; }
    int getMinUnitCount() const { return _minUnitCount; }
    bool isBounceStarted() const { return _bounceStarted; }

    ItemScrollListX() = default;

protected:
    // The creators of both lists, for the list class `List`: from frame names, and from picture files
    // (null when the plate picture does not load).
    template <class List>
    static List* createNamed(const brisk::Size& size, const brisk::Vec2& origin, const brisk::Vec2& step, int perLine,
                             const std::string& plate, int inset, const std::string& innerBackground) {
        return List::create(size, origin, step, perLine, kit::frameByName(plate), inset,
                            innerBackground.empty() ? nullptr : kit::frameByName(innerBackground));
    }
    template <class List>
    static List* createFromPictures(const brisk::Size& size, const brisk::Vec2& origin, const brisk::Vec2& step,
                                    int perLine, const std::string& plateFile, int inset,
                                    const std::string& innerBackgroundFile) {
        brisk::ImageFrame* plate = kit::frameOfPicture(plateFile);
        if (plate == nullptr) return nullptr;
        return List::create(size, origin, step, perLine, plate, inset,
                            innerBackgroundFile.empty() ? nullptr : kit::frameOfPicture(innerBackgroundFile));
    }
    // Shared by both lists: the list's own setup after the switcher's plate, clip and strip node.
    bool initList(const brisk::Size& size, const brisk::Vec2& origin, const brisk::Vec2& step, int perLine,
                  brisk::ImageFrame* plate, int inset, brisk::ImageFrame* innerBackground, bool vertical);
    // Every cell of the strip stands at its item's place in the grid, never scaled.
    StripDirection stripDirection() const override { return {listAxis(), -1}; }
    void placeStripCell(ItemScrollUnit* cell, int offset, int index) override;
    // The scroll-axis position of the layer for a first shown index `f` and focus `e`.
    virtual float layerStart(int f, int e);
    void runBounce(const brisk::Vec2& by);
    scroll_motion::Axis listAxis() const { return _vertical ? scroll_motion::Axis::Y : scroll_motion::Axis::X; }
    void placeCell(ItemScrollUnit* cell, int index);

    bool _bounceStarted = false;
    brisk::Retained<brisk::TouchListener> _blockListener;
    brisk::Node* _unitLayer = nullptr;
    brisk::Vec2 _unitStep;
    brisk::Vec2 _unitPosition;
    float _viewLength = 0.0f;
    float _scrollLimit = 0.0f;
    int _unitsPerLine = 1;
    bool _vertical = false;
};
