#pragma once

#include "ui/ItemScrollListX.h"

// The scroll list turned vertical: items in rows that go downward (the row step is negative), the list
// scrolling up and down. Filling, jumping and the shake are the horizontal list's, along the vertical axis.
class ItemScrollListY : public ItemScrollListX {
public:
    static ItemScrollListY* create(const brisk::Size& size, const brisk::Vec2& origin, const brisk::Vec2& step,
                                   int perLine);
    static ItemScrollListY* create(const brisk::Size& size, const brisk::Vec2& origin, const brisk::Vec2& step,
                                   int perLine, brisk::ImageFrame* plate, int inset, brisk::ImageFrame* innerBackground);
    static ItemScrollListY* create(const brisk::Size& size, const brisk::Vec2& origin, const brisk::Vec2& step,
                                   int perLine, const std::string& plate, int inset, const std::string& innerBackground);
    static ItemScrollListY* createcreateWithPicture(const brisk::Size& size, const brisk::Vec2& origin,
                                                    const brisk::Vec2& step, int perLine, const std::string& plateFile,
                                                    int inset, const std::string& innerBackgroundFile);
    ~ItemScrollListY() override = default;

    bool init(const brisk::Size& size, const brisk::Vec2& origin, const brisk::Vec2& step, int perLine,
              brisk::ImageFrame* plate, int inset, brisk::ImageFrame* innerBackground) override;
    void moveUnits(float step) override;
    void confirmMotion(float dt) override;
    float getSpeedPosition(const brisk::Vec2& point) override { return point.y; }
    void dragBySpeed(float step) override;
    const brisk::Vec2& getUnitPosition(int index) override;

    ItemScrollListY() = default;

protected:
    float layerStart(int f, int e) override;
};
