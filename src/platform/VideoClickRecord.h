#pragma once

// Where the ads wrapper reports a click on a rewarded video: the player's properties document, which
// sits above the platform services (game data), derives from this and enters itself as the holder when
// the library is loaded. This base, standing for no document, reports nothing.
class VideoClickRecord {
public:
    using Holder = VideoClickRecord* (*)();

    // The holder's instance, made on first use; before a holder has entered (or when it has none), this base.
    static VideoClickRecord& record();
    static void enterHolder(Holder holder);

    virtual void facebookLogVideoClick() {}

protected:
    VideoClickRecord() = default;
    virtual ~VideoClickRecord() = default;
};
