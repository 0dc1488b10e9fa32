/*
 * Drives three clients of the rig through one fixed conversation and checks what each of them was
 * told. Control runs straight down: a client acts, StepUntil advances the rig until the expected
 * reports are in, then the contents are compared, and the first mismatch returns its message at
 * once. The reports accumulate for the whole run, so later counts build on earlier steps; adding,
 * removing or moving a step changes the numbers expected further down. Checks that something did
 * not arrive come after a wait for something that did.
 */
#include "platform/testing/ChatScenario.h"

namespace platform::testing {

namespace {
using Line = ChatReports::Line;

// Joins the lines as [channel|sender|text] without separators, so a failure message shows the
// order and every field. No lines give an empty text.
std::string Describe(const std::vector<Line>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += "[" + l.channel + "|" + l.sender + "|" + l.line + "]";
    return out;
}
}  // namespace

std::string RunChatScenario(ChatRig& rig) {
    // Indexes 0 to 2 are used below without further checks.
    if (rig.Count() != 3) return "the scenario needs three clients";
    if (!rig.ConnectAll()) return "not every client connected";

    // The name is not ASCII, so the lobby steps also carry a multi-byte channel name through
    // subscribing, publishing and lookup.
    const std::string lobby = "大廳";
    rig.Client(0).Subscribe({lobby, "guild"});
    rig.Client(1).Subscribe({lobby, "guild"});
    rig.Client(2).Subscribe({lobby, "bad:name", ""});
    // Each list must hold a report before the checks below index its first element.
    if (!rig.StepUntil([&] {
            return !rig.Reports(0).subscribed.empty() && !rig.Reports(1).subscribed.empty() &&
                   !rig.Reports(2).subscribed.empty();
        }))
        return "the subscriptions were not reported";
    using Result = std::vector<std::pair<std::string, bool>>;
    if (rig.Reports(0).subscribed[0] != Result{{lobby, true}, {"guild", true}})
        return "client 1's subscription report is wrong";
    // A refused name does not fail the whole request: it keeps its place in the report with false,
    // while the lobby beside it is joined.
    if (rig.Reports(2).subscribed[0] != Result{{lobby, true}, {"bad:name", false}, {"", false}})
        return "client 3's subscription report does not refuse the bad names";
    // Three names were asked for and two refused, which leaves the lobby alone.
    if (rig.Client(2).PublicChannels().size() != 1) return "client 3 keeps a refused channel";

    // Lines reach every subscriber, the sender included, in the order sent.
    rig.Client(0).Publish(lobby, "P1: hello");
    rig.Client(0).Publish(lobby, "P1: again");
    rig.Client(1).Publish("guild", "P2: guild only");
    // The expected sender is u1, the user id of client index 0; messages to the reader count
    // clients from 1 as well.
    const std::vector<Line> lobbyLines = {{lobby, "u1", "P1: hello"}, {lobby, "u1", "P1: again"}};
    // Five counts are awaited together because clients may receive the same line at different
    // steps. The guild line is sent last, so client 3 has had its two lobby lines by the time its
    // guild list is checked for being empty.
    if (!rig.StepUntil([&] {
            return rig.Reports(2).LinesOn(lobby).size() == 2 && rig.Reports(0).LinesOn("guild").size() == 1 &&
                   rig.Reports(1).LinesOn("guild").size() == 1 && rig.Reports(0).LinesOn(lobby).size() == 2 &&
                   rig.Reports(1).LinesOn(lobby).size() == 2;
        }))
        return "the public lines did not arrive";
    // The wait only counted lines; this compares sender, text and order.
    for (int i = 0; i < 3; ++i)
        if (rig.Reports(i).LinesOn(lobby) != lobbyLines)
            return "client " + std::to_string(i + 1) + " has the lobby lines " +
                   Describe(rig.Reports(i).LinesOn(lobby));
    if (!rig.Reports(2).LinesOn("guild").empty()) return "a line reached a client not subscribed";
    chat::ChatChannel* channel = nullptr;
    // Looks at the history held by the channel itself, apart from the lines the rig recorded. The
    // same pointer is filled again for the private channel below.
    if (!rig.Client(2).TryGetChannel(lobby, channel) || channel->Lines().size() != 2)
        return "the lobby channel does not keep its lines";

    // Private messages both ways, each kept in own id + ":" + partner's id.
    rig.Client(0).SendPrivate("u2", "P1: psst");
    // Waiting for both sides, the sender's own copy included, before the answer is sent fixes the
    // order: the question is first in both lists.
    if (!rig.StepUntil(
            [&] { return !rig.Reports(1).privateLines.empty() && !rig.Reports(0).privateLines.empty(); }))
        return "the private message did not arrive";
    rig.Client(1).SendPrivate("u1", "P2: yes?");
    if (!rig.StepUntil([&] {
            return rig.Reports(0).privateLines.size() == 2 && rig.Reports(1).privateLines.size() == 2;
        }))
        return "the private answer did not arrive";
    // Both sides hold the same senders and texts; just the channel name is turned round, u1:u2 for
    // the first client and u2:u1 for the second.
    const std::vector<Line> atFirst = {{"u1:u2", "u1", "P1: psst"}, {"u1:u2", "u2", "P2: yes?"}};
    const std::vector<Line> atSecond = {{"u2:u1", "u1", "P1: psst"}, {"u2:u1", "u2", "P2: yes?"}};
    if (rig.Reports(0).privateLines != atFirst)
        return "client 1's private lines: " + Describe(rig.Reports(0).privateLines);
    if (rig.Reports(1).privateLines != atSecond)
        return "client 2's private lines: " + Describe(rig.Reports(1).privateLines);
    if (!rig.Reports(2).privateLines.empty()) return "a private message reached a third client";
    if (!rig.Client(1).TryGetChannel("u2:u1", channel) || !channel->IsPrivate() ||
        channel->Lines().size() != 2)
        return "the private channel does not keep its lines";

    // Presence: the current status of registered friends, then each change, a disconnection as 0.
    rig.Client(2).AddFriends({"u1", "u9"});
    // One answer is due for each name asked. No client here is u9, and it still gets an entry,
    // with status 0.
    if (!rig.StepUntil([&] { return rig.Reports(2).presence.size() == 2; })) return "no presence answer";
    if (rig.Reports(2).StatusOf("u1") != chat::ChatUserStatus::Online || rig.Reports(2).StatusOf("u9") != 0)
        return "the presence answer is wrong";
    rig.Client(0).SetPresence(chat::ChatUserStatus::Away, "brb");
    // Two answers plus one change make three, so the change is the last entry.
    if (!rig.StepUntil([&] { return rig.Reports(2).presence.size() == 3; })) return "no presence change";
    const auto& away = rig.Reports(2).presence.back();
    if (away.user != "u1" || away.status != chat::ChatUserStatus::Away || !away.hasMessage ||
        away.message != "brb")
        return "the presence change is wrong";
    if (!rig.Reports(1).presence.empty()) return "presence reached a client that registered no friend";

    // Leaving a channel: later lines on it no longer arrive.
    rig.Client(1).Unsubscribe({"guild"});
    // The guild line below must not be sent before the leave is reported, or it could still arrive
    // rightly.
    if (!rig.StepUntil([&] { return !rig.Reports(1).unsubscribed.empty(); }))
        return "leaving was not reported";
    if (rig.Reports(1).unsubscribed[0] != std::vector<std::string>{"guild"} ||
        rig.Client(1).PublicChannels().count("guild"))
        return "client 2 still holds the channel it left";
    rig.Client(0).Publish("guild", "P1: anyone?");
    // Sent after the guild line as a marker: once client 2 has its third lobby line, the wait is
    // over and its guild count must still be the 1 from before it left.
    rig.Client(0).Publish(lobby, "P1: last");
    if (!rig.StepUntil([&] { return rig.Reports(1).LinesOn(lobby).size() == 3; }))
        return "the last line did not arrive";
    if (rig.Reports(1).LinesOn("guild").size() != 1) return "a line reached a client that left its channel";

    // Kept for the end, since client 1 publishes in the steps above. Its last known status was
    // Away, so the wait cannot be met by an old report.
    rig.Client(0).Disconnect();
    if (!rig.StepUntil([&] { return rig.Reports(2).StatusOf("u1") == chat::ChatUserStatus::Offline; }))
        return "the friend's disconnection was not reported";
    // An exact count catches a repeated report as well as a missing one.
    if (rig.Reports(0).disconnected != 1) return "the own disconnection was not reported once";
    return "";
}

}  // namespace platform::testing
