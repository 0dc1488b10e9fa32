#pragma once
// The stand-in game server's friend and lobby functions, with what they keep in
// `world.Part<SocialWorld>()`:
// - friends per account, both ways, in the order the friendships began; "AddFriend" asks another player,
//   or accepts when that player asked first (only then does the reply carry the new friend);
//   "DeleteFriend" ends a friendship or turns down a request; "GetFriendList" lists the friends
//   ("MyFriend") or those who asked ("ToBeConfirmed"), with the number of requests waiting;
//   "SearchFriend" finds a player by public id;
// - the lobby characters switched on (every row of the lobby character table unless a test sets them);
// - the last player counts of the social lobby rooms that a client reported.
//
//   RegisterSocialFunctions(server);   // after the world's Catalogue is in place
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/game_server/GameServer.h"

class SocialWorld {
public:
    // By the account's UID, in the order the friendships began.
    std::map<std::string, std::vector<std::string>> friends;
    // Who asked whom: target UID to the askers, in asking order, with their notes.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> requests;
    std::vector<int> npcList;
    std::vector<int> roomStatus;

    bool AreFriends(const std::string& uid, const std::string& otherUID) const;
    // Both ways; nothing when they are friends already.
    void Befriend(const std::string& uid, const std::string& otherUID);
    // Both ways; false when they were no friends.
    bool Unfriend(const std::string& uid, const std::string& otherUID);
};

void RegisterSocialFunctions(GameServer& server);
