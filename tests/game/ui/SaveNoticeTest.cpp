// The line that tells the player a save failed: once per run of failed saves, gone after a while.
#include "engine/scene/Node.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/UISaveNotice.h"
#include "support/TestWorld.h"

#include "support/Fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace gr::test {
namespace {

using SaveNotice = Fixture;

TEST_F(SaveNotice, ShowsOncePerRunOfFailedSavesAndFades) {
    TempDir dir;
    ASSERT_TRUE(StoredSettings::Open(dir.Str()));
    World world;
    Node* root = world.CreateNode("SaveNotice");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    Node* line = world.CreateNode("Message", root);
    line->AddComponent<RectTransform>();
    auto* text = line->AddComponent<Text>();
    auto* notice = root->AddComponent<UISaveNotice>();
    notice->_label = Ref<Text>(text);
    notice->_showSeconds = 1.0f;
    Step(world, 2);
    EXPECT_FALSE(line->ActiveSelf());

    auto failSave = [](int value) {
        StoredSettings::SetInt("Level", value);
        return StoredSettings::Save();
    };
    StoredSettings::InjectWriteFailureForTesting(SQLITE_FULL);
    ASSERT_FALSE(failSave(1));
    Step(world);
    EXPECT_TRUE(line->ActiveSelf());
    EXPECT_NE(text->text.find("Progress not saved: the disk is full"), std::string::npos) << text->text;
    Step(world, 70);  // more than a second
    EXPECT_FALSE(line->ActiveSelf());
    // Still failing: not shown again.
    ASSERT_FALSE(failSave(2));
    Step(world, 2);
    EXPECT_FALSE(line->ActiveSelf());
    // A save that works, then a new failure: shown again.
    StoredSettings::InjectWriteFailureForTesting(0);
    ASSERT_TRUE(StoredSettings::Save());
    Step(world);
    StoredSettings::InjectWriteFailureForTesting(SQLITE_IOERR);
    ASSERT_FALSE(failSave(3));
    Step(world);
    EXPECT_TRUE(line->ActiveSelf());
}

}  // namespace
}  // namespace gr::test
