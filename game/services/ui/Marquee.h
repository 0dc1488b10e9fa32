#pragma once
// A one-line text scrolled through a clipped view at characterPerSecond, driven by a scroll bar whose
// value (0 to 1) is the scroll position, and replayed RestartTime seconds after it reached the end (never
// when RestartTime is below 0). Its six parts are set in the scene; without any of them the marquee
// cannot be used and leaves text and playing state alone.
//
//   marquee->Setup(Caption::Get("lotteryNotice"), true);   // show the text and play it from the start
//   marquee->Pause();
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform {
class TextLabel;
class ValueBar;
class ScrollList;
class CellTable;
class WidgetBase;
}  // namespace platform

class Marquee : public platform::Component {
public:
    platform::Handle<platform::TextLabel> textLabel;
    platform::Handle<platform::ScrollList> scrollView;
    // Lines up begin padding, label and end padding.
    platform::Handle<platform::CellTable> contentTable;
    platform::Handle<platform::WidgetBase> beginPaddingWidget;
    platform::Handle<platform::WidgetBase> endPaddingWidget;
    platform::Handle<platform::ValueBar> scrollBar;
    float characterPerSecond = 1;
    float RestartTime = -1;
    // Scroll-bar value per second.
    float speed = 0;
    bool playing = false;
    float endTime = 0;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(platform::CopyRemapped(&Marquee::textLabel, &Marquee::scrollView,
                                                     &Marquee::contentTable, &Marquee::beginPaddingWidget,
                                                     &Marquee::endPaddingWidget, &Marquee::scrollBar),
                              platform::CopyFresh(&Marquee::playing, &Marquee::endTime));
    }

    float CharacterPerSecond() const { return characterPerSecond; }
    void SetCharacterPerSecond(float value);

    void Setup(const std::string& _text, float _characterPerSecond, float _restartTime, bool _replay);
    void Setup(const std::string& _text, bool replay);
    void Play();
    void Pause();
    void Replay();
    bool CannotUse() const;
    void CalculateSpeed();

protected:
    void Update() override;
};
