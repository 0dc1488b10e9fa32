/*
 * Reads pack sources into memory, checks them as a set and serialises them with a manifest.
 * ReadPackFolders calls ReadPackFolder for each sub-folder, Build takes the resulting contents
 * through its checks and then makes the bytes and hashes, and Write puts a finished Output on
 * disk. The order inside Build matters: names are checked before dependencies, dependencies before
 * asset references, and pack bytes exist before the manifest that records their hashes. Errors
 * come back as results, and the first one stops the build.
 */
#include "tools/pack_builder/PackBuilder.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <system_error>

#include "platform/core/Crypto.h"
#include "platform/core/Files.h"
#include "platform/core/JsonRecord.h"
#include "platform/engine/AssetTemplate.h"
#include "platform/engine/SpriteAtlasData.h"

using platform::AssetKind;
using platform::AssetPackContents;
using platform::AssetPackEntry;
using platform::Result;
using platform::Status;

namespace {

// The content of pack.json. JsonMembers ties the member name to the field, and AfterJsonRead then
// looks at the raw object for names the field list doesn't cover.
struct PackSettings {
    std::vector<std::string> dependencies;
    static constexpr auto JsonMembers() {
        return std::make_tuple(platform::JsonField("dependencies", &PackSettings::dependencies));
    }
    static Status AfterJsonRead(PackSettings&, const platform::Json& j) {
        // A misspelt member would otherwise go unnoticed and leave the dependency list empty:
        // {"deps": []} is refused with the name "deps" in the message.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "dependencies") return Status::Failure("unknown member \"" + it.key() + "\"");
        return platform::Success();
    }
};

bool EndsWith(const std::string& text, const std::string& suffix) {
    // The comparison is strict, so a name made of the suffix alone doesn't match and the asset
    // name left after cutting is never empty.
    return text.size() > suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string Lower(std::string text) {
    // The unsigned char parameter matters because tolower is undefined for negative values, which
    // bytes of UTF-8 names can be where char is signed. Working byte by byte keeps the length, so
    // positions in the lowered text also fit the original.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The kind and asset name of a source file.
void Classify(const std::string& fileName, AssetKind& kind, std::string& name) {
    // These double endings must be tried before the last dot is looked at; otherwise
    // "Wave_f.anim.json" would become a text asset called "Wave_f.anim". A plain "Item.json"
    // matches none of them and ends up as the text asset "Item".
    static const std::pair<const char*, AssetKind> kDescriptions[] = {
        {".template.json", AssetKind::Template},
        {".atlas.json", AssetKind::Atlas},
        {".audio.json", AssetKind::AudioClip},
        {".anim.json", AssetKind::AnimationClip}};
    const std::string lower = Lower(fileName);
    for (auto& [suffix, k] : kDescriptions)
        if (EndsWith(lower, suffix)) {
            kind = k;
            // The ending is matched in lower case but the name is cut from the original, so its
            // case survives. For "op.audio.json", 13 characters less the 11 of the ending leave
            // "op".
            name = fileName.substr(0, fileName.size() - std::string(suffix).size());
            return;
        }
    auto dot = fileName.find_last_of('.');
    // A name without a dot, or with its only dot in front, is kept whole. Otherwise just the last
    // ending goes: "Notes.v2.txt" gives "Notes.v2".
    name = dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : lower.substr(dot);
    kind = ext == ".png" || ext == ".jpg" || ext == ".jpeg" ? AssetKind::Texture : AssetKind::Text;
}

// A dot at the start of any part hides the file, so "more/.cache/x.png" is hidden by its folder.
// Pass a path relative to the pack or source root, because a dotted folder above the root would
// hide everything.
bool IsHidden(const std::filesystem::path& relative) {
    for (auto& part : relative)
        if (!part.empty() && part.string().front() == '.') return true;
    return false;
}

std::string Describe(AssetKind kind, const std::string& name) {
    return std::string(platform::AssetKindName(kind)) + " \"" + name + "\"";
}

}  // namespace

// The pointer leads into packs and holds only as long as that vector is neither changed nor
// destroyed. It is null when no pack has the name.
const PackBuilder::BuiltPack* PackBuilder::Output::Find(const std::string& name) const {
    for (auto& p : packs)
        if (p.name == name) return &p;
    return nullptr;
}

Result<AssetPackContents> PackBuilder::ReadPackFolder(const std::filesystem::path& folder) {
    using R = Result<AssetPackContents>;
    if (!platform::files::IsFolder(folder)) return R::Failure(folder.string() + " is not a folder");
    AssetPackContents contents;
    // The last path component becomes the pack name, so the folder has to be given without a
    // trailing slash, for which filename() is empty.
    contents.name = folder.filename().string();
    const auto settingsFile = folder / "pack.json";
    // The settings file is optional; without it the pack simply has no dependencies. One that
    // exists but can't be read or parsed fails the pack.
    if (platform::files::Exists(settingsFile)) {
        auto text = platform::files::ReadText(settingsFile);
        if (!text) return R::Failure(text.error());
        auto settings = platform::FromJsonText<PackSettings>(*text);
        if (!settings) return R::Failure(settingsFile.string() + ": " + settings.error());
        contents.dependencies = settings->dependencies;
    }
    for (auto& file : platform::files::ListFiles(folder)) {
        const std::filesystem::path relative = file.name;
        // Only the pack.json at the top of the folder is settings. One in a sub-folder,
        // "more/pack.json", has a different relative name and becomes a text asset called "pack".
        if (IsHidden(relative) || file.name == "pack.json") continue;
        AssetPackEntry entry;
        // Only the last path component goes in, so sub-folders order the sources without becoming
        // part of the asset name.
        Classify(relative.filename().string(), entry.kind, entry.name);
        auto bytes = platform::files::ReadBytes(file.path);
        if (!bytes) return R::Failure(bytes.error());
        entry.bytes = std::move(bytes).value();
        // An asset is identified by name and kind together: "op.png" beside "op.audio.json" is
        // fine, while "Notes.txt" and "more/Notes.bytes" are both text "Notes" and clash. The
        // search has to come before the push, or the entry would find itself.
        if (contents.Find(entry.name, entry.kind))
            return R::Failure(contents.name + ": " + Describe(entry.kind, entry.name) +
                              " comes from two files (" + file.name + " and an earlier one)");
        contents.assets.push_back(std::move(entry));
    }
    return contents;
}

Result<PackBuilder::Output> PackBuilder::Build(std::vector<AssetPackContents> packs,
                                               const std::string& manifestName) {
    using R = Result<Output>;
    // Sorting makes the result independent of the order the caller passed. It must also stay ahead
    // of byName, which keeps pointers to these elements; moving them later would leave the
    // pointers on the wrong packs.
    std::sort(packs.begin(), packs.end(), [](auto& a, auto& b) { return a.name < b.name; });
    if (!platform::IsValidAssetName(manifestName))
        return R::Failure("invalid manifest name \"" + manifestName + "\"");
    std::map<std::string, const AssetPackContents*> byName;
    for (auto& p : packs) {
        // Write puts packs and manifest into one folder under their names, so an equal name would
        // make one overwrite the other.
        if (p.name == manifestName)
            return R::Failure("a pack may not be named like the manifest, " + manifestName);
        if (!byName.emplace(p.name, &p).second) return R::Failure("pack " + p.name + " appears twice");
    }
    // Dependencies: known packs, no cycles.
    std::vector<platform::AssetPackManifest::Entry> entries;
    for (auto& p : packs) {
        for (auto& d : p.dependencies)
            if (!byName.count(d))
                return R::Failure("pack " + p.name + " depends on " + d + ", which is not in the set");
        // The hash is left empty because no pack has been serialised yet. This first manifest only
        // answers questions about dependencies; the one handed out is built at the end.
        entries.push_back({p.name, "", p.dependencies});
    }
    platform::AssetPackManifest graph(entries);
    for (auto& p : packs) {
        // A cycle shows when something the pack depends on names that pack directly. With a
        // depending on b and b on a, the dependencies of a hold b, and b's direct list leads back
        // to a.
        auto all = graph.GetAllDependencies(p.name);
        for (auto& d : all)
            for (auto& back : graph.GetDirectDependencies(d))
                if (back == p.name)
                    return R::Failure("packs " + p.name + " and " + d + " depend on each other");
    }
    // References must resolve in the pack or a pack it depends on.
    for (auto& p : packs) {
        // The pack and its dependencies together form the set in which its references may be
        // found. The lookup in byName can't miss, as unknown dependencies were refused above.
        std::vector<const AssetPackContents*> scope{&p};
        for (auto& d : graph.GetAllDependencies(p.name))
            scope.push_back(byName[d]);
        auto resolves = [&](AssetKind kind, const std::string& name) {
            return std::any_of(scope.begin(), scope.end(),
                               [&](auto* s) { return s->Find(name, kind) != nullptr; });
        };
        for (auto& a : p.assets) {
            // A view of the asset's bytes without a copy; it stays valid because the assets aren't
            // changed during these checks.
            std::string_view text(reinterpret_cast<const char*>(a.bytes.data()), a.bytes.size());
            if (a.kind == AssetKind::Template) {
                auto t = platform::AssetTemplate::FromJsonText(text);
                if (!t) return R::Failure(p.name + ": " + Describe(a.kind, a.name) + ": " + t.error());
                if (auto missing = t->MissingBones(); !missing.empty())
                    return R::Failure(p.name + ": " + Describe(a.kind, a.name) + ": no bone named " +
                                      missing.front());
                for (auto& ref : t->References())
                    if (!resolves(ref.kind, ref.name))
                        return R::Failure(p.name + ": " + Describe(a.kind, a.name) + " names " +
                                          Describe(ref.kind, ref.name) +
                                          ", which neither it nor its dependencies hold");
            } else if (a.kind == AssetKind::Atlas) {
                auto atlas = platform::FromJsonText<platform::SpriteAtlasData>(text);
                if (!atlas)
                    return R::Failure(p.name + ": " + Describe(a.kind, a.name) + ": " + atlas.error());
                // An atlas may leave its texture name empty, and then there is nothing to look up.
                if (!atlas->textureName.empty() && !resolves(AssetKind::Texture, atlas->textureName))
                    return R::Failure(p.name + ": " + Describe(a.kind, a.name) + " names texture \"" +
                                      atlas->textureName + "\", which neither it nor its dependencies hold");
            }
        }
    }
    Output out;
    out.manifestName = manifestName;
    std::vector<platform::AssetPackManifest::Entry> listed;
    for (auto& p : packs) {
        // Audio and animation descriptions aren't parsed by the checks above, so a malformed one,
        // such as a length given as text, is refused by this call.
        auto bytes = platform::WriteAssetPack(p);
        if (!bytes) return R::Failure("pack " + p.name + ": " + bytes.error());
        // Members in a braced list are initialised from left to right, so the hash is taken before
        // the bytes are moved out. Swapping the fields of BuiltPack would break this.
        BuiltPack built{p.name, platform::Md5Hex(*bytes), std::move(bytes).value()};
        // The hash is copied into the manifest entry here, before the next line moves the built
        // pack away.
        listed.push_back({p.name, built.hash, p.dependencies});
        out.packs.push_back(std::move(built));
    }
    out.manifest = platform::AssetPackManifest(std::move(listed));
    auto manifestPack = platform::WriteManifestPack(manifestName, out.manifest);
    if (!manifestPack) return R::Failure("manifest: " + manifestPack.error());
    out.manifestPack = std::move(manifestPack).value();
    return out;
}

Result<std::vector<AssetPackContents>> PackBuilder::ReadPackFolders(const std::filesystem::path& sourceRoot) {
    using Packs = Result<std::vector<AssetPackContents>>;
    std::vector<std::filesystem::path> folders;
    std::error_code ec;
    // The error_code forms of the constructor and increment report trouble through ec instead of
    // throwing. Either error ends the loop, which is why ec is tested after it. Plain files
    // directly under the root belong to no pack and are passed over.
    for (auto it = std::filesystem::directory_iterator(sourceRoot, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->is_directory() && !IsHidden(it->path().filename())) folders.push_back(it->path());
    if (ec) return Packs::Failure(sourceRoot.string() + ": " + ec.message());
    // A directory iterator gives no particular order, so the folders are sorted to make the
    // outcome, including which error is reported first, repeatable.
    std::sort(folders.begin(), folders.end());
    std::vector<AssetPackContents> packs;
    for (auto& f : folders) {
        auto contents = ReadPackFolder(f);
        if (!contents) return Packs::Failure(contents.error());
        packs.push_back(std::move(contents).value());
    }
    return packs;
}

Result<PackBuilder::Output> PackBuilder::BuildFromFolder(const std::filesystem::path& sourceRoot,
                                                         const std::string& manifestName) {
    auto packs = ReadPackFolders(sourceRoot);
    if (!packs) return Result<Output>::Failure(packs.error());
    return Build(std::move(packs).value(), manifestName);
}

// The manifest pack goes last: if writing a pack fails, the function returns without having put
// down a manifest that lists it.
Status PackBuilder::Write(const Output& output, const std::filesystem::path& outFolder) {
    for (auto& p : output.packs)
        if (Status s = platform::files::WriteBytes(outFolder / p.name, p.bytes); !s) return s;
    return platform::files::WriteBytes(outFolder / output.manifestName, output.manifestPack);
}
