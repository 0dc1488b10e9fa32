#pragma once
// The road's client engines side by side: one ClientApp per player on a fresh data folder pointed at
// the local stack, stepped in rounds (every client one virtual frame, then a short real pause for the
// stack's threads), driven as a player does through the UI driver and read through the screen text view
// and the screens' own objects. Every wait names its step; a wait that fails logs where each client was.
//
//   RoadClients road(stack, work.Path(), {"P1", "P2"});
//   ASSERT_TRUE(road.Until("to the rooms", [&] { return road.AllInRoom(); }));
//   road.Tap(0, road.PathOfButton(0, "QuestButton"));
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/lobby/LobbyMode.h"
#include "game/services/ui/LoadingPanel.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/startup/ClientApp.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIScreenDump.h"
#include "tools/local_stack/LocalStack.h"

inline void RoadStep(const std::string& line) {
    std::cout << "road: " << line << std::endl;
}

class RoadClients {
public:
    struct Player {
        std::string name;
        std::unique_ptr<ClientApp> app;
        std::unique_ptr<platform::LogCapture> log;
        std::string lastScene, lastBox;
    };

    RoadClients(LocalStack& stack, const std::filesystem::path& work, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            auto player = std::make_unique<Player>();
            player->name = name;
            const std::filesystem::path device = work / name;
            platform::files::CreateFolders(device);
            platform::files::WriteText(device / "Global.txt", stack.ClientConfig());
            ClientAppOptions options;
            options.dataFolder = device;
            options.realTime = false;
            options.autoLogin = true;
            options.deviceID = "road-" + name;
            options.logToStderr = false;
            // A seed of its own per device: the room names each client draws differ, as on two phones.
            options.randomSeed = 7 + static_cast<uint32_t>(players_.size());
            Player* self = player.get();
            options.output = [self](const std::string& line) {
                if (line.rfind("scene ", 0) == 0) {
                    self->lastScene = line.substr(6);
                    RoadStep(self->name + " reached " + self->lastScene);
                }
                if (line.rfind("box ", 0) == 0) self->lastBox = line.substr(4);
            };
            player->app = std::make_unique<ClientApp>(options);
            player->log = std::make_unique<platform::LogCapture>(&player->app->GetEngine().LogSinks());
            players_.push_back(std::move(player));
        }
    }
    ~RoadClients() {
        for (auto& player : players_) {
            player->log.reset();
            player->app.reset();
        }
    }

    int Count() const { return static_cast<int>(players_.size()); }
    Player& At(int i) { return *players_[static_cast<size_t>(i)]; }
    platform::Engine& Engine(int i) { return At(i).app->GetEngine(); }

    // Every client one frame, then a short pause in which the stack's threads answer.
    void Round() {
        for (auto& player : players_)
            player->app->Frame();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    void Seconds(double seconds) {
        for (int k = 0; k < static_cast<int>(seconds * 60 + 0.5); ++k)
            Round();
    }
    // Rounds until the condition holds. The real-time limit only ends a road that cannot go on; the
    // clients themselves wait in virtual frames.
    bool Until(const std::string& step, const std::function<bool()>& condition, double wallSeconds = 60) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until) {
                RoadStep("stopped at step \"" + step + "\"");
                for (int i = 0; i < Count(); ++i)
                    RoadStep("  " + At(i).name + ": " + Where(i));
                return false;
            }
            Round();
        }
        return true;
    }

    // Runs f with client i's engine current.
    template <typename F>
    auto On(int i, F&& f) {
        platform::Engine::Scope scope(Engine(i));
        return f();
    }

    // Where client i is: its scene, its last box, the room's box and its last log lines.
    std::string Where(int i) {
        std::string out = "scene " + At(i).lastScene + ", last box " + (At(i).lastBox.empty() ? "none" : At(i).lastBox);
        const auto& lines = At(i).log->Lines();
        for (size_t k = lines.size() > 4 ? lines.size() - 4 : 0; k < lines.size(); ++k)
            out += "\n      log: " + lines[k].text;
        return out;
    }
    bool Logged(int i, const std::string& fragment) { return At(i).log->AnyContains(fragment); }

    // The path of the first shown button of that name on client i's screen, "" when none is shown.
    std::string PathOfButton(int i, const std::string& name) {
        return On(i, [&] {
            const platform::UIScreenDump screen = platform::UIScreenDump::Capture();
            for (const auto& entry : screen.Entries())
                if (entry.kind == platform::UIDumpEntry::Kind::Button && entry.name == name) return entry.path;
            return std::string();
        });
    }
    std::string PathOf(const platform::SceneObject& object) { return platform::UIScreenDump::PathOf(object); }
    // A press and a release as a finger makes them; only client i's engine steps meanwhile.
    platform::SceneObject* Tap(int i, const std::string& path) {
        if (path.empty()) return nullptr;
        return On(i, [&] { return platform::UIDriver(Engine(i)).Tap(path); });
    }
    bool Type(int i, const std::string& path, const std::string& text) {
        return On(i, [&] { return platform::UIDriver(Engine(i)).Type(path, text); });
    }

    // The room's busy overlay is closed and its box shut (the room of the router, when there is one).
    bool RoomIdle(int i) {
        return On(i, [] {
            LobbyMode* lobby = LobbyMode::instance();
            if (!lobby) return false;
            const bool busy = lobby->loadingPanel && lobby->loadingPanel->openCounter > 0;
            const bool box = lobby->msgBoxPanel && lobby->msgBoxPanel->Object().ActiveInHierarchy();
            return !busy && !box;
        });
    }
    // "title|message" of the room's box while it is open, else "".
    std::string RoomBox(int i) {
        return On(i, [] {
            LobbyMode* lobby = LobbyMode::instance();
            MsgBoxPanel* box = lobby ? lobby->msgBoxPanel.Get() : nullptr;
            if (!box || !box->Object().ActiveInHierarchy()) return std::string();
            return (box->Title ? box->Title->Text() : "") + "|" + (box->Message ? box->Message->Text() : "");
        });
    }

private:
    std::vector<std::unique_ptr<Player>> players_;
};
