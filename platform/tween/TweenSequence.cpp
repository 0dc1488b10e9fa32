#include "platform/tween/TweenSequence.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace platform {

namespace {
constexpr double kPlaceEpsilon = 1e-5;  // as the tween clock's end test

double NonNegative(float seconds) {
    return seconds > 0 ? seconds : 0;
}
}  // namespace

bool TweenSequence::CanChange() const {
    if (!IsStarted() && IsActive() && !IsNested()) return true;
    Log::Warning("A sequence that has started or is placed in another cannot take new parts");
    return false;
}

bool TweenSequence::CanPlace(const Tween* tween) const {
    if (!CanChange()) return false;
    const char* problem = nullptr;
    if (!tween)
        problem = "A sequence cannot take an empty or unshared tween";
    else if (tween == this)
        problem = "A sequence cannot hold itself";
    else if (tween->IsNested())
        problem = "A tween already placed in a sequence cannot be placed again";
    else if (tween->IsStarted() || tween->Elapsed() > 0 || !tween->IsActive())
        problem = "A tween that has run cannot be placed in a sequence";
    if (!problem) return true;
    Log::Warning(problem);
    return false;
}

void TweenSequence::Place(double at, std::shared_ptr<Tween> tween, std::function<void()> callback) {
    if (tween) tween->nested_ = true;
    auto pos = std::upper_bound(entries_.begin(), entries_.end(), at,
                                [](double t, const Entry& e) { return t < e.at; });
    if (tween) lastPlace_ = at;
    entries_.insert(pos, Entry{at, std::move(tween), std::move(callback)});
}

TweenSequence& TweenSequence::Append(std::shared_ptr<Tween> tween) {
    if (!CanPlace(tween.get())) return *this;
    Place(Length(), std::move(tween), nullptr);
    return *this;
}

TweenSequence& TweenSequence::Join(std::shared_ptr<Tween> tween) {
    if (!CanPlace(tween.get())) return *this;
    Place(lastPlace_, std::move(tween), nullptr);
    return *this;
}

TweenSequence& TweenSequence::Insert(float atTime, std::shared_ptr<Tween> tween) {
    if (!CanPlace(tween.get())) return *this;
    Place(NonNegative(atTime), std::move(tween), nullptr);
    return *this;
}

TweenSequence& TweenSequence::AppendInterval(float seconds) {
    if (!CanChange()) return *this;
    end_ = Length() + NonNegative(seconds);
    return *this;
}

TweenSequence& TweenSequence::AppendCallback(std::function<void()> callback) {
    return InsertCallback(static_cast<float>(Length()), std::move(callback));
}

TweenSequence& TweenSequence::InsertCallback(float atTime, std::function<void()> callback) {
    if (!CanChange() || !callback) return *this;
    Place(NonNegative(atTime), nullptr, std::move(callback));
    return *this;
}

double TweenSequence::Length() const {
    // Recomputed, because a placed tween's delay or duration may still be set after it was placed.
    double length = end_;
    for (const Entry& e : entries_) {
        double partEnd = e.at;
        if (e.tween) partEnd += e.tween->delay_ + e.tween->Length();
        length = std::max(length, partEnd);
    }
    return length;
}

double TweenSequence::NextStop(double after, double before) const {
    double next = before;
    auto consider = [&](double t) {
        if (t > after + kPlaceEpsilon && t < next - kPlaceEpsilon) next = t;
    };
    for (const Entry& e : entries_) {
        consider(e.at);
        if (!e.tween) continue;
        consider(e.at + e.tween->delay_);
        consider(e.at + e.tween->delay_ + e.tween->Length());
    }
    return next;
}

void TweenSequence::Render(double local, bool atEnd) {
    // A long frame stops at every start and end it crosses, so that parts and callbacks run in the order
    // of their times and each part starts from what the earlier ones left.
    while (true) {
        double stop = NextStop(rendered_, local);
        bool last = stop >= local;
        RenderAt(last ? local : stop, last && atEnd);
        if (!IsActive()) return;
        rendered_ = stop;
        if (last) return;
    }
}

void TweenSequence::RenderAt(double local, bool atEnd) {
    // By index, holding each part while it runs: a callback may kill this sequence, which empties the list.
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (!atEnd && local < e.at - kPlaceEpsilon) break;
        if (e.tween) {
            auto part = e.tween;
            part->GoTo(std::max(0.0, local - e.at));
        } else if (!e.fired) {
            e.fired = true;
            auto fn = std::move(e.callback);
            e.callback = nullptr;
            fn();
        }
        if (!IsActive()) return;
    }
}

void TweenSequence::Release() {
    // Parts still running stop with the sequence; finished ones are left as they are.
    auto entries = std::move(entries_);
    entries_.clear();
    for (Entry& e : entries)
        if (e.tween) e.tween->Kill();
}

}  // namespace platform
