/*
 * Checks the event channels, the listeners registered with them and the response lists that the
 * listeners run. A raise walks the channel's listeners from the last registered to the first, and
 * each listener hands the payload to its response, whose calls run in the order they were added.
 * Much of the testing is about changes made in the middle of such a walk: listeners switched off
 * or added, and lists cleared, replaced or destroyed by their own calls. The two parameterised
 * suites therefore run twice, once with the change and once more to show what it left behind.
 */
#include "CoreTestSupport.h"

#include "game/core/GameEventListener.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>

namespace gr::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class GameEventTest : public CoreTest {
public:
    // A listener on its own scene object, registered with `channel` when it wakes.
    IntListener* Make(const std::string& name, IntEvent* channel) {
        IntListener* listener = nullptr;
        // The channel is set while the node is still being built, so the listener already has it
        // when it wakes and registers. With a null channel the listener is built all the same but
        // registers nowhere.
        world.Construct(name, [&](Node& n) {
            listener = n.AddComponent<IntListener>();
            listener->SetGameEvent(channel);
            listener->Response().AddListener([this, name](const int&) {
                // The name is logged before the action runs, so the log shows the order of the
                // calls even when an action raises again. The action is looked up at call time,
                // which lets a test set it after the listener is made.
                calls.push_back(name);
                if (auto it = actions.find(name); it != actions.end()) it->second();
            });
        });
        return listener;
    }

    World world;
    // The channel is created from the world's assets, so `world` has to stay declared above it.
    IntEvent* channel = world.Assets().Create<IntEvent>("Channel");
    std::vector<std::string> calls;
    std::map<std::string, std::function<void()>> actions;
};

TEST_F(GameEventTest, RegisterIsUniqueAndUnregisterOfAStrangerChangesNothing) {
    Recorder<int> a, b;
    channel->RegisterListener(&a);
    // The second registration must be ignored, or one raise would record 7 twice; removing `b`,
    // which was never registered, must leave `a` in place.
    channel->RegisterListener(&a);
    channel->UnregisterListener(&b);
    EXPECT_EQ(channel->ListenerCount(), 1u);
    channel->Raise(7);
    EXPECT_THAT(a.values, ElementsAre(7));
    channel->UnregisterListener(&a);
    channel->Raise(8);
    EXPECT_THAT(a.values, ElementsAre(7));
}

TEST_F(GameEventTest, RaiseCallsTheLastRegisteredFirst) {
    std::vector<std::string> log;
    Recorder<int> a("A", &log), b("B", &log), c("C", &log);
    for (auto* r : {&a, &b, &c}) channel->RegisterListener(r);
    channel->Raise(1);
    EXPECT_THAT(log, ElementsAre("C:1", "B:1", "A:1"));
}

// What a response does to the list while the raise walks it, and who is called. Listeners L0..L4
// are registered in that order, so an undisturbed raise calls L4 first.
struct RaiseCase {
    const char* name;
    // Runs before the raise and only stores actions by listener name; the changes themselves
    // happen when that listener is called.
    std::function<void(GameEventTest&, std::vector<IntListener*>&)> arrange;
    // Names in the order called, for the raise with the change and for the quiet one after it.
    std::vector<std::string> first;
    std::vector<std::string> second;
};

class RaiseDuringChanges : public GameEventTest, public ::testing::WithParamInterface<RaiseCase> {};

TEST_P(RaiseDuringChanges, NeitherSkipsNorRepeats) {
    std::vector<IntListener*> ls;
    for (int i = 0; i < 5; ++i) ls.push_back(Make("L" + std::to_string(i), channel));
    GetParam().arrange(*this, ls);
    channel->Raise(1);
    EXPECT_THAT(calls, ElementsAreArray(GetParam().first)) << "first raise";
    calls.clear();
    // Without its actions the second raise changes nothing, so it shows plainly which listeners
    // the first one left and in what order.
    actions.clear();
    channel->Raise(2);
    EXPECT_THAT(calls, ElementsAreArray(GetParam().second)) << "second raise";
}

// Switching the node off takes the listener out of the channel, and On() registers it again at the
// end of the list, not in its old place.
void Off(IntListener* l) { l->GetNode()->SetActive(false); }
void On(IntListener* l) { l->GetNode()->SetActive(true); }

INSTANTIATE_TEST_SUITE_P(
    GameEvent, RaiseDuringChanges,
    ::testing::Values(
        RaiseCase{"nothing", [](auto&, auto&) {}, {"L4", "L3", "L2", "L1", "L0"}, {"L4", "L3", "L2", "L1", "L0"}},
        RaiseCase{"self_removal",
                  [](GameEventTest& t, std::vector<IntListener*>& ls) { t.actions["L3"] = [l = ls[3]] { Off(l); }; },
                  {"L4", "L3", "L2", "L1", "L0"},
                  {"L4", "L2", "L1", "L0"}},
        RaiseCase{"removes_one_below",
                  [](GameEventTest& t, std::vector<IntListener*>& ls) { t.actions["L4"] = [l = ls[2]] { Off(l); }; },
                  {"L4", "L3", "L1", "L0"},
                  {"L4", "L3", "L1", "L0"}},
        RaiseCase{"removes_two_below",
                  [](GameEventTest& t, std::vector<IntListener*>& ls) {
                      // Taking out indexes 1 and 0 moves L2, L3 and L4 down to 0, 1 and 2. A plain
                      // count-down from 3 to 2 would then call L4 again and go on to L3; the walk
                      // has to continue with L2 and stop.
                      t.actions["L3"] = [a = ls[1], b = ls[0]] {
                          Off(a);
                          Off(b);
                      };
                  },
                  {"L4", "L3", "L2"},
                  {"L4", "L3", "L2"}},
        RaiseCase{"removes_itself_and_its_neighbours",
                  [](GameEventTest& t, std::vector<IntListener*>& ls) {
                      // Removes a listener already called, the one running now and the next in
                      // turn. The walk must go on with L1, neither calling L2 nor losing its place
                      // because the current entry is gone.
                      t.actions["L3"] = [ls] {
                          Off(ls[4]);
                          Off(ls[3]);
                          Off(ls[2]);
                      };
                  },
                  {"L4", "L3", "L1", "L0"},
                  {"L1", "L0"}},
        RaiseCase{"removes_everyone",
                  [](GameEventTest& t, std::vector<IntListener*>& ls) {
                      // The list is empty when L4 returns, so the walk has to end there, and the
                      // second raise calls nobody.
                      t.actions["L4"] = [ls] {
                          for (auto* l : ls) Off(l);
                      };
                  },
                  {"L4"},
                  {}},
        RaiseCase{"enables_a_new_listener",
                  [](GameEventTest& t, std::vector<IntListener*>&) {
                      // The new listener joins at the end, which the walk has already passed, so
                      // this raise does not call it; the next one calls it first.
                      t.actions["L4"] = [&t] { t.Make("L5", t.channel); };
                  },
                  {"L4", "L3", "L2", "L1", "L0"},
                  {"L5", "L4", "L3", "L2", "L1", "L0"}},
        RaiseCase{"removes_and_re_adds_one_not_yet_called",
                  [](GameEventTest& t, std::vector<IntListener*>& ls) {
                      // Coming back counts as a new registration. L1 is no longer at its old place
                      // when the walk gets there, so this raise passes it over, and the next calls
                      // it first.
                      t.actions["L4"] = [l = ls[1]] {
                          Off(l);
                          On(l);
                      };
                  },
                  {"L4", "L3", "L2", "L0"},
                  {"L1", "L4", "L3", "L2", "L0"}},
        RaiseCase{"raises_again_inside",
                  [](GameEventTest& t, std::vector<IntListener*>& ls) {
                      // The flag is held by a shared pointer so that copies of this action see the
                      // same value. Without it each inner raise would call L4, which would raise
                      // again without end.
                      t.actions["L4"] = [&t, l = ls[2], done = std::make_shared<bool>(false)] {
                          if (*done) return;  // the inner raise calls L4 again
                          *done = true;
                          Off(l);
                          // The outer raise has called L4 so far. The inner one runs in full, L4,
                          // L3, L1, L0, and then the outer one goes on with L3, L1, L0; L2,
                          // switched off just before, appears in neither.
                          t.channel->Raise(9);
                      };
                  },
                  {"L4", "L4", "L3", "L1", "L0", "L3", "L1", "L0"},
                  {"L4", "L3", "L1", "L0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameEventTest, ListenerAnswersOnlyWhileActiveAndComesBackLast) {
    auto* a = Make("A", channel);
    Make("B", channel);
    channel->Raise(1);
    EXPECT_THAT(calls, ElementsAre("B", "A"));

    calls.clear();
    a->GetNode()->SetActive(false);
    channel->Raise(2);
    EXPECT_THAT(calls, ElementsAre("B"));

    calls.clear();
    // A was called second at first. Registering again puts it last in the list and therefore first
    // in the raise.
    a->GetNode()->SetActive(true);
    channel->Raise(3);
    EXPECT_THAT(calls, ElementsAre("A", "B"));

    calls.clear();
    // No frame is run between this and the raise: a listener must fall silent as soon as its node
    // is destroyed, not when its memory is freed.
    world.Destroy(a->GetNode());
    channel->Raise(4);
    EXPECT_THAT(calls, ElementsAre("B"));
}

TEST_F(GameEventTest, ListenerWithoutChannelOrResponseIsInert) {
    auto* lonely = Make("Lonely", nullptr);
    EXPECT_EQ(lonely->GameEvent(), nullptr);
    lonely->GetNode()->SetActive(false);  // unregistering with no channel is harmless

    // This listener has a channel but no response, the reverse of the one above. It counts as
    // registered and a raise reaches it without effect.
    IntListener* silent = nullptr;
    world.Construct("Silent", [&](Node& n) {
        silent = n.AddComponent<IntListener>();
        silent->SetGameEvent(channel);
    });
    EXPECT_EQ(channel->ListenerCount(), 1u);
    EXPECT_FALSE(silent->HasResponse());
    channel->Raise(1);  // no response list: nothing happens
    EXPECT_TRUE(calls.empty());
}

TEST_F(GameEventTest, ReplacingTheChannelRegistersNothing) {
    auto* other = world.Assets().Create<IntEvent>("Other");
    auto* a = Make("A", channel);
    // SetGameEvent only changes which channel the listener names. Its registration stays with the
    // old one, unlike with ListenTo, which moves it.
    a->SetGameEvent(other);
    EXPECT_EQ(channel->ListenerCount(), 1u);
    EXPECT_EQ(other->ListenerCount(), 0u);
    // Naming the old channel again lets the listener take itself out of the list it is really in
    // when it goes away.
    a->SetGameEvent(channel);
}

TEST_F(GameEventTest, ADestroyedListenerThatNeverUnregisteredIsPassedOver) {
    auto* other = world.Assets().Create<IntEvent>("Other");
    auto* a = Make("A", channel);
    Make("B", channel);
    a->SetGameEvent(other);  // still registered with `channel`, which it no longer names
    world.Destroy(a->GetNode());
    Step(world, 1);  // its memory is gone
    channel->Raise(1);
    EXPECT_THAT(calls, ElementsAre("B"));
    // The dead entry must be gone from the count and from the names as well, not just skipped by
    // the raise.
    EXPECT_EQ(channel->ListenerCount(), 1u);
    EXPECT_EQ(channel->GetListeners().size(), 1u);
}

TEST_F(GameEventTest, EnablingTheAssetForgetsEarlierListeners) {
    Recorder<int> a;
    channel->RegisterListener(&a);
    // Enabling the asset empties its list, so `a` stays silent though it never unregistered.
    channel->OnEnable();
    channel->Raise(1);
    EXPECT_TRUE(a.values.empty());
    EXPECT_EQ(channel->ListenerCount(), 0u);
}

TEST_F(GameEventTest, GetListenersNamesSceneNodeAndClass) {
    // The scene is created first, so the nodes made after it belong to it and its name appears in
    // the text. The names come in order of registration, the reverse of the order of a raise.
    world.CreateScene("Main");
    Make("Counter", channel);
    Make("Popup", channel);
    EXPECT_THAT(channel->GetListeners(), ElementsAre("Main: Counter (IntListener)", "Main: Popup (IntListener)"));
}

TEST_F(GameEventTest, VoidListenerBuiltAtRunTimeAndInvoker) {
    auto* ping = world.Assets().Create<VoidEvent>("Ping");
    Node* node = world.CreateNode("Button");
    auto* listener = node->AddComponent<VoidListener>();  // enabled before it has a channel
    listener->SetGameEvent(ping);
    EXPECT_EQ(ping->ListenerCount(), 0u);
    // The listener woke without a channel and naming one later does not register it, so it is done
    // by hand here.
    ping->RegisterListener(listener);
    int heard = 0;
    listener->SetResponse([&] { ++heard; });
    auto* invoker = node->AddComponent<VoidInvoker>();
    invoker->Raise(ping);
    // Raising no event is allowed and does nothing, so the count stays at 1.
    invoker->Raise(nullptr);
    EXPECT_EQ(heard, 1);
    // Replacing gives 1 + 10 = 11; if the first response were still there, the result would be 12.
    listener->SetResponse([&](const Void&) { heard += 10; });  // replaces, does not add
    ping->Raise();
    EXPECT_EQ(heard, 11);
}

// A listener given its channel with ListenTo answers it once, however its node stood: already
// live (it registers at once), being built, inactive or with the listener switched off (it
// registers when it goes live). Switched to another channel while live, it leaves the old one.
TEST_F(GameEventTest, ListenToRegistersALiveListenerAtOnceAndAnyOtherWhenItGoesLive) {
    enum class Stands { Live, Building, Inactive, Disabled };
    const struct Case {
        const char* name;
        Stands stands;
    } cases[] = {{"live", Stands::Live}, {"building", Stands::Building}, {"inactive", Stands::Inactive}, {"disabled", Stands::Disabled}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* ping = world.Assets().Create<IntEvent>(std::string("Ping ") + c.name);
        IntListener* listener = nullptr;
        std::size_t duringBuild = 0;
        Node* node = world.Construct(c.name, [&](Node& n) {
            // Only the building case gets its listener inside the builder; for the others the node
            // is finished empty and the listener is added below.
            if (c.stands != Stands::Building) return;
            listener = n.AddComponent<IntListener>();
            listener->ListenTo(ping);
            duringBuild = ping->ListenerCount();
        });
        // The order matters: the node goes off before it gets a listener, and the disabled
        // listener goes off before ListenTo, so neither is live when it is given its channel.
        if (c.stands == Stands::Inactive) node->SetActive(false);
        if (!listener) listener = node->AddComponent<IntListener>();
        if (c.stands == Stands::Disabled) listener->SetEnabled(false);
        if (c.stands != Stands::Building) listener->ListenTo(ping);
        int heard = 0;
        listener->Response().AddListener([&](const int&) { ++heard; });
        EXPECT_EQ(duringBuild, 0u);
        // The building case was not registered during the build but is by now, because its node
        // went live when the build ended.
        EXPECT_EQ(ping->ListenerCount(), c.stands == Stands::Live || c.stands == Stands::Building ? 1u : 0u);
        // Makes the listener live whichever switch was off, then turns the node off and on once
        // more. A registration left over from before would show as a second call or a count of 2.
        node->SetActive(true);
        listener->SetEnabled(true);
        node->SetActive(false);
        node->SetActive(true);
        ping->Raise(1);
        EXPECT_EQ(heard, 1);
        EXPECT_EQ(ping->ListenerCount(), 1u);
        auto* pong = world.Assets().Create<IntEvent>(std::string("Pong ") + c.name);
        listener->ListenTo(pong);
        EXPECT_EQ(ping->ListenerCount(), 0u);
        EXPECT_EQ(pong->ListenerCount(), 1u);
        pong->Raise(2);
        // The old channel must no longer reach the listener: one call from before and one from
        // `pong` make 2, and a third would mean it still hears `ping`.
        ping->Raise(3);
        EXPECT_EQ(heard, 2);
    }
}

TEST_F(GameEventTest, TypedChannelsCarryTheirPayloads) {
    auto* text = world.Assets().Create<StringEvent>("Text");
    auto* where = world.Assets().Create<Vector3Event>("Where");
    auto* who = world.Assets().Create<ComponentEvent>("Who");
    auto* what = world.Assets().Create<DataAssetEvent>("What");
    auto* action = world.Assets().Create<ActionEvent>("Action");
    auto* flag = world.Assets().Create<BoolEvent>("Flag");

    std::string gotText;
    Vector3 gotWhere{0};
    Component* gotWho = nullptr;
    DataAsset* gotWhat = nullptr;
    bool gotFlag = false;
    int actions = 0;
    // The six listeners share one node, each with its own channel, so a payload that went astray
    // would leave its variable at the starting value.
    Node* n = world.Construct("All", [&](Node& node) {
        auto* s = node.AddComponent<StringListener>();
        s->SetGameEvent(text);
        s->Response().AddListener([&](const std::string& v) { gotText = v; });
        auto* v = node.AddComponent<Vector3Listener>();
        v->SetGameEvent(where);
        v->Response().AddListener([&](const Vector3& p) { gotWhere = p; });
        auto* c = node.AddComponent<ComponentListener>();
        c->SetGameEvent(who);
        c->Response().AddListener([&](Component* const& p) { gotWho = p; });
        auto* d = node.AddComponent<DataAssetListener>();
        d->SetGameEvent(what);
        d->Response().AddListener([&](DataAsset* const& p) { gotWhat = p; });
        auto* a = node.AddComponent<ActionListener>();
        a->SetGameEvent(action);
        a->Response().AddListener([&](const std::function<void()>& f) { f(); });
        auto* b = node.AddComponent<BoolListener>();
        b->SetGameEvent(flag);
        b->Response().AddListener([&](const bool& f) { gotFlag = f; });
    });
    text->Raise("hello");
    where->Raise(Vector3(1, 2, 3));
    who->Raise(n->GetComponent<StringListener>());
    // The payload is itself an event: channels are data assets, so one can be sent through
    // another.
    what->Raise(text);
    // Here the payload is a function, and the listener runs it, so the counter shows that it
    // arrived and was called.
    action->Raise([&] { ++actions; });
    flag->Raise(true);
    EXPECT_EQ(gotText, "hello");
    EXPECT_EQ(gotWhere, Vector3(1, 2, 3));
    EXPECT_EQ(gotWho, n->GetComponent<StringListener>());
    EXPECT_EQ(gotWhat, text);
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(gotFlag);
}


// What a call does to its own response list during the invoke. The list holds a, b, c; every call
// that was there when the invoke began runs once, in order, whatever the calls do to the list, and
// a call added during the invoke runs from the next one.
struct InvokeCase {
    const char* name;
    std::string actor;  // the call that acts
    // Gets the owning pointer by reference, so a case can destroy the list while the list is
    // running its calls.
    std::function<void(std::unique_ptr<IntResponse>&, std::vector<std::string>&)> act;
    std::vector<std::string> first;
    std::vector<std::string> second;  // empty when the list is gone
};

class ResponseInvoke : public ::testing::TestWithParam<InvokeCase> {};

TEST_P(ResponseInvoke, EachCallThatWasThereRunsOnce) {
    const InvokeCase& tc = GetParam();
    std::vector<std::string> calls;
    auto list = std::make_unique<IntResponse>();
    // Lets the actor act just once. Otherwise the case that invokes again from inside would never
    // end, and the second invoke would change the list anew.
    bool acted = false;
    for (std::string name : {"a", "b", "c"}) {
        // The long name lives in the call's own state, so a call freed while it runs reads garbage.
        list->AddListener([&, name, tag = name + std::string(40, '.')](const int&) {
            calls.push_back(tag.substr(0, name.size()));
            if (name == tc.actor && !acted) {
                acted = true;
                tc.act(list, calls);
                // This second entry, marked with an apostrophe, is written after the list was
                // changed. It reads the call's own state again, so it comes out right only if the
                // call outlives its removal.
                calls.push_back(tag.substr(0, name.size()) + "'");
            }
        });
    }
    list->Invoke(1);
    EXPECT_THAT(calls, ElementsAreArray(tc.first)) << "first invoke";
    calls.clear();
    if (list) list->Invoke(2);
    EXPECT_THAT(calls, ElementsAreArray(tc.second)) << "second invoke";
}

INSTANTIATE_TEST_SUITE_P(
    GameEvent, ResponseInvoke,
    ::testing::Values(
        InvokeCase{"clears_itself_first", "a", [](auto& l, auto&) { l->RemoveAllListeners(); }, {"a", "a'", "b", "c"}, {}},
        InvokeCase{"clears_the_rest_from_the_middle", "b", [](auto& l, auto&) { l->RemoveAllListeners(); }, {"a", "b", "b'", "c"}, {}},
        InvokeCase{"adds_one", "b",
                   [](auto& l, auto& calls) { l->AddListener([&calls](const int&) { calls.push_back("d"); }); },
                   {"a", "b", "b'", "c"},
                   {"a", "b", "c", "d"}},
        InvokeCase{"clears_and_adds", "a",
                   [](auto& l, auto& calls) {
                       // The three old calls still finish this invoke, and `d`, added to the
                       // emptied list, is heard alone in the next.
                       l->RemoveAllListeners();
                       l->AddListener([&calls](const int&) { calls.push_back("d"); });
                   },
                   {"a", "a'", "b", "c"},
                   {"d"}},
        InvokeCase{"destroys_its_list", "b", [](auto& l, auto&) { l.reset(); }, {"a", "b", "b'", "c"}, {}},
        InvokeCase{"invokes_again_inside", "a",
                   [](auto& l, auto& calls) {
                       l->AddListener([&calls](const int&) { calls.push_back("d"); });
                       // The outer invoke has logged `a`. The inner one runs a, b, c and the new
                       // `d`; then the actor finishes with a' and the outer one goes on with b and
                       // c, without `d`, which was not there when it began.
                       l->Invoke(3);
                   },
                   {"a", "a", "b", "c", "d", "a'", "b", "c"},
                   {"a", "b", "c", "d"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameEventTest, AListenerWhoseCallReplacesItsResponseFinishesTheRaise) {
    VoidListener* listener = nullptr;
    world.Construct("Replacer", [&](Node& n) { listener = n.AddComponent<VoidListener>(); });
    std::vector<std::string> heard;
    listener->Response().AddListener([&, tag = std::string(40, 'x')] {
        // The response is replaced while its first call is running. That call still reads its own
        // `tag` afterwards, and the old list's second call still runs; the new response is heard
        // from the next event on.
        listener->SetResponse([&] { heard.push_back("new"); });
        heard.push_back(tag.substr(0, 3));
    });
    listener->Response().AddListener([&] { heard.push_back("second"); });
    listener->OnEventRaised(Void{});
    listener->OnEventRaised(Void{});
    EXPECT_THAT(heard, ElementsAre("xxx", "second", "new"));
}

TEST(ResponseListCopy, ACopyKeepsItsOwnCallState) {
    IntResponse list;
    std::vector<int> seen;
    // The counter lives inside the call, so a copied list has one of its own. The original counts
    // 1, 2 and the copy starts at 1; a shared counter would give 3.
    list.AddListener([&seen, n = 0](const int&) mutable { seen.push_back(++n); });
    IntResponse copy = list;
    list.Invoke(0);
    list.Invoke(0);
    copy.Invoke(0);
    EXPECT_THAT(seen, ElementsAre(1, 2, 1));
}

}  // namespace
}  // namespace gr::test
