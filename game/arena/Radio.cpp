/*
 * Picks, queues and shows the announcer's lines. SendEvent filters an event, chooses one of its
 * lines at random and queues it; Update later takes the oldest line once the cooldown and the last
 * voice are over. Both work on the RadioState kept in the engine, so the timing outlives a single
 * announcer. Start must have run first, since it registers the instance and loads the lines.
 */
#include "game/arena/Radio.h"

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/data/assets/FileManager.h"
#include "game/data/tables/LocalDatabase.h"
#include "game/services/CVManager.h"
#include "game/services/SystemSFX.h"
#include "game/services/ui/UIUtility.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace {
struct RadioState {
    platform::Handle<Radio> ins;
    Radio::Timing timing;
};

RadioState& State() {
    return platform::Engine::Require().Single<RadioState>();
}

// The lines of the table; none, with one error, when it is missing or not an array of line records.
std::vector<Radio::RadioEvent> ReadLines() {
    std::optional<std::string> text = LocalDatabase::GetTable(Radio::kTableName);
    // An empty table counts as missing, so it gives this error and not the parser's.
    if (!text || text->empty()) {
        platform::Log::Error(std::string(Radio::kTableName) + " is missing; the announcer stays silent");
        return {};
    }
    auto lines = platform::FromJsonText<std::vector<Radio::RadioEvent>>(*text);
    if (!lines) {
        platform::Log::Error(std::string(Radio::kTableName) + " is not a list of lines (" + lines.error() +
                             "); the announcer stays silent");
        return {};
    }
    return std::move(lines).value();
}
}  // namespace

Radio::Timing& Radio::Shared() {
    return State().timing;
}

Radio* Radio::Instance() {
    return State().ins.Get();
}

std::vector<Radio::EventType> Radio::QueuedKinds() const {
    std::vector<EventType> kinds;
    for (const RadioEvent& line : queue)
        kinds.push_back(static_cast<EventType>(line.Event));
    return kinds;
}

void Radio::Start() {
    State().ins = HandleOf<Radio>();
    events = ReadLines();
    ShowBox(false);
}

void Radio::ShowBox(bool shown) {
    if (platform::AtlasImage* box = RadioObject.Get()) box->Object().SetActive(shown);
}

// Drops the event silently in each case that does not fit: no announcer, a player-versus-player
// battle, low health too soon, no line of that kind, or a repeat during the voice.
void Radio::SendEvent(EventType e, ActionActor*) {
    platform::Engine& engine = platform::Engine::Require();
    // No announcer was ever started in this battle.
    RadioState* state = engine.Find<RadioState>();
    if (!state) return;
    ArenaReferee* referee = ArenaReferee::Instance();
    if (ArenaMain::Instance() && referee && referee->isPVP) return;
    Radio* radio = state->ins.Get();
    if (!radio) return;
    Timing& timing = state->timing;
    const double now = engine.GetTime().GameTime();
    if (e == EventType::LOW_HP) {
        // The mark starts at 0, so low health is also silent for the first 10 s of engine time.
        if (now - timing.lowHPTimeTag <= kLowHPSpacing) return;
        timing.lowHPTimeTag = now;
    }
    radio->RE.clear();
    for (const RadioEvent& line : radio->events)
        if (line.Event == static_cast<int>(e)) radio->RE.push_back(line);
    if (radio->RE.empty()) return;
    // A copy, so the timestamp does not touch the loaded line.
    RadioEvent picked = radio->RE[engine.Random().Range(0, static_cast<int>(radio->RE.size()))];
    picked.timestamp = static_cast<float>(now);
    // The same kind again while its voice still plays would only repeat it.
    if (e == timing.lastEvent && timing.cv_delay > 0) return;
    radio->queue.push_back(std::move(picked));
    // The last kind queued, not the last shown: after another kind is queued, the earlier one is
    // accepted again even while its voice plays.
    timing.lastEvent = e;
}

void Radio::Update() {
    platform::Engine& engine = platform::Engine::Require();
    Timing& timing = State().timing;
    // Both comparisons are strict: a voice delay of exactly 0, as at the start, still waits a
    // frame.
    if (Instance() && timing.currentCD > timing.CD && timing.cv_delay < 0 && !queue.empty()) {
        const RadioEvent line = std::move(queue.front());
        queue.pop_front();
        ShowBox(true);
        if (platform::AtlasImage* box = RadioObject.Get())
            UIUtility::FadeIn(&box->Object(), 0, kFadeSeconds, "");
        if (platform::TextLabel* label = NameLabel.Get()) label->SetText(line.Name);
        if (platform::TextLabel* label = MsgLabel.Get()) label->SetText(line.Msg);
        timing.currentCD = 0;
        if (SystemSFX* sfx = SystemSFX::GetInstance())
            sfx->Play(engine.Random().Value() < 0.5f ? "SFX/radio_1" : "SFX/radio_2");
        // Without a voice cv_delay stays negative and the 2 s cooldown alone sets the pace.
        if (platform::AudioClipPtr voice = line.CV.empty() ? nullptr : FileManager::LoadSFX(line.CV)) {
            if (CVManager* cv = CVManager::GetManager()) cv->PlayVoice(voice);
            timing.cv_delay = voice->length;
        }
    }
    // A 2.5 s voice leaves the box up for 3 s, a 4 s voice for 4 s; a new line restarts the count.
    if (timing.currentCD > kShowSeconds && timing.cv_delay < 0) ShowBox(false);
    const float dt = static_cast<float>(engine.GetTime().DeltaTime());
    timing.cv_delay -= dt;
    timing.currentCD += dt;
}
