#pragma once

#include "world/BucketView.h"

// A plain bucket that breaks after one shot: it plays its break and the gameplay view removes it.
class BucketViewOnce : public BucketView {
public:
    bool init(ResourceBucket* resource) override;
    void onBallShooted() override;
};
