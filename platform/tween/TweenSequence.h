#pragma once
// A timeline of tweens, pauses and callbacks. Each tween placed in it starts when the sequence's clock
// reaches its place (reading its start value then, so that a part continues from where the one before
// left off) and is driven by that clock alone. Parts that share a place run in the order they were
// added; a long frame that crosses several parts runs them all, in order.
#include <functional>
#include <memory>
#include <vector>

#include "platform/tween/Tween.h"

namespace platform {

class TweenSequence : public TweenChain<TweenSequence> {
public:
    // The tweens placed must be shared (as the manager makes them), not yet started, and in no other
    // sequence; a sequence takes parts only until it starts. A refused part is logged and left alone.
    //
    // Places the tween at the end of the timeline so far.
    TweenSequence& Append(Tween& tween) { return Append(tween.weak_from_this().lock()); }
    TweenSequence& Append(std::shared_ptr<Tween> tween);
    // Places the tween where the last tween appended, joined or inserted starts, to run alongside it.
    TweenSequence& Join(Tween& tween) { return Join(tween.weak_from_this().lock()); }
    TweenSequence& Join(std::shared_ptr<Tween> tween);
    // Places the tween `atTime` seconds after the sequence starts.
    TweenSequence& Insert(float atTime, Tween& tween) {
        return Insert(atTime, tween.weak_from_this().lock());
    }
    TweenSequence& Insert(float atTime, std::shared_ptr<Tween> tween);
    // A pause at the end of the timeline.
    TweenSequence& AppendInterval(float seconds);
    // A call at the end of the timeline so far.
    TweenSequence& AppendCallback(std::function<void()> callback);
    TweenSequence& InsertCallback(float atTime, std::function<void()> callback);

    int PartCount() const { return static_cast<int>(entries_.size()); }

protected:
    double Length() const override;
    void Render(double local, bool atEnd) override;
    void Release() override;

private:
    struct Entry {
        double at;
        std::shared_ptr<Tween> tween;
        std::function<void()> callback;
        bool fired = false;
    };
    // False (with a warning) once this sequence has started, stopped or been placed in another.
    bool CanChange() const;
    // False (with a warning) when the tween cannot be placed: empty, started, placed already, stopped,
    // or this sequence itself.
    bool CanPlace(const Tween* tween) const;
    void Place(double at, std::shared_ptr<Tween> tween, std::function<void()> callback);
    // The first start or end of a part after `after` and before `before`; `before` when there is none.
    double NextStop(double after, double before) const;
    void RenderAt(double local, bool atEnd);

    std::vector<Entry> entries_;  // ordered by place, then by the order added
    double end_ = 0;              // where the last appended pause ends
    double lastPlace_ = 0;
    double rendered_ = 0;  // the clock time last shown
};

}  // namespace platform
