/*
 * Takes one permission through waiting, a hand-given answer and a repeat request, then a second
 * one through both automatic policies. One list collects the callbacks of all the requests, and
 * the bridge's call log is compared at the end.
 */
#include "platform/android/AndroidPermissions.h"

#include <gtest/gtest.h>

#include "platform/android/AndroidBridge.h"
#include "platform/engine/Engine.h"
#include "platform/testing/TestEngine.h"

namespace platform {
namespace {

TEST(AndroidPermissionsTest, RequestsWaitForTheUsersAnswerUnlessAPolicyAnswers) {
    platform::testing::TestEngine engine;
    AndroidPermissions& permissions = engine->Single<AndroidPermissions>();
    const std::string notify = AndroidPermissions::kPostNotifications;
    std::vector<std::string> answers;
    auto record = [&](const std::string& p, bool granted) {
        answers.push_back(p + (granted ? " yes" : " no"));
    };

    EXPECT_FALSE(permissions.HasUserAuthorizedPermission(notify));
    // The policy starts as Ask, so the callback stays silent and the request is queued.
    permissions.RequestUserPermission(notify, record);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(permissions.OpenRequests(), std::vector<std::string>{notify});
    EXPECT_TRUE(permissions.Answer(notify, true));
    EXPECT_FALSE(permissions.Answer(notify, true)) << "nothing left to answer";
    EXPECT_TRUE(permissions.HasUserAuthorizedPermission(notify));
    permissions.RequestUserPermission(notify, record);  // already granted: answered at once

    const std::string storage = AndroidPermissions::kWriteExternalStorage;
    permissions.SetPolicy(AndroidPermissions::Policy::DenyAll);
    permissions.RequestUserPermission(storage, record);
    EXPECT_FALSE(permissions.HasUserAuthorizedPermission(storage));
    permissions.SetPolicy(AndroidPermissions::Policy::GrantAll);
    // The denial left nothing in the granted set or the queue, so the same permission can be asked
    // for afresh.
    permissions.RequestUserPermission(storage, record);
    EXPECT_TRUE(permissions.HasUserAuthorizedPermission(storage));
    // In order: notify answered by hand, notify already held, storage denied, storage granted.
    EXPECT_EQ(answers, (std::vector<std::string>{notify + " yes", notify + " yes", storage + " no",
                                                 storage + " yes"}));

    auto calls = Bridge().CallsTo(AndroidPermissions::kClassName, "requestUserPermission");
    ASSERT_EQ(calls.size(), 4u);
    // Index 2 is the denied storage request, after the two for notify: a refusal is recorded like
    // a grant.
    EXPECT_EQ(calls[2].Describe(),
              std::string(AndroidPermissions::kClassName) + ".requestUserPermission(\"" + storage + "\")");
}

}  // namespace
}  // namespace platform
