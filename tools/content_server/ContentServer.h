#pragma once
// The stand-in content server: serves a folder over loopback HTTP and publishes the master-data
// archive at "table/clientData.zip" and banner pictures under "banner/". Attached to a stand-in game server,
// that server's "GetClientDataMD5" names the MD5 of whatever archive is published at the time of the call.
//
//   ContentServer content(temp / "content");
//   content.PublishMasterData(fixtures, BuildSettings::Current());
//   content.AttachTo(gameServer);
//   LocalDatabase::_InitialDownload(content.ClientDataUrl());
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "game/server/BuildSettings.h"
#include "platform/core/Result.h"
#include "platform/testing/StaticFileServer.h"
#include "tools/masterdata_builder/MasterDataBuilder.h"

class GameServer;

class ContentServer {
public:
    static constexpr const char* kClientDataPath = "table/clientData.zip";

    // Starts serving `root` (made when missing) on an ephemeral loopback port.
    explicit ContentServer(std::filesystem::path root);

    // Builds the archive from plain JSON tables and publishes it.
    platform::Status PublishMasterData(const std::filesystem::path& tablesFolder,
                                       const BuildSettings& settings);
    platform::Status PublishTables(const std::vector<MasterDataBuilder::Table>& tables,
                                   const BuildSettings& settings);
    // Publishes these archive bytes as they are.
    platform::Status PublishClientData(std::span<const uint8_t> archive);

    // Publishes a picture at "banner/" + name, for banner rows to name; BannerUrl gives its address.
    platform::Status PublishBanner(const std::string& name, std::span<const uint8_t> bytes);
    // Every file of the folder, by its own name.
    platform::Status PublishBanners(const std::filesystem::path& folder);
    std::string BannerUrl(const std::string& name) const { return files_.Url("/banner/" + name); }
    int BannerRequests(const std::string& name) const { return files_.RequestCount("/banner/" + name); }

    // From now on the game server's "GetClientDataMD5" answers the MD5 of the published archive.
    void AttachTo(GameServer& server) const;

    std::filesystem::path ClientDataFile() const;
    // The client information's "fileurl": the base address the archive path is joined to.
    std::string FileUrl() const { return files_.BaseUrl(); }
    std::string ClientDataUrl() const { return files_.Url(kClientDataPath); }
    // Requests for the archive so far, whatever their query.
    int ClientDataRequests() const { return files_.RequestCount(std::string("/") + kClientDataPath); }

    platform::StaticFileServer& Files() { return files_; }

private:
    std::filesystem::path root_;
    platform::StaticFileServer files_;
};
