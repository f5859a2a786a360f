// Fifteen fields of autoplay with the truck and a pet: the chained truck is freed and drives to
// every later field, where it earns now and then, an egg hatches the pet, which mows, tires, rides the truck, is fed and hops
// off again; nothing ever stands at a position that is not a number; and what the pets and the
// truck stored comes back at the next start.
#include "support/Program.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <regex>
#include <string>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The stored value of a key as text ("" when missing).
std::string Stored(const gr::test::TempDir& dir, const std::string& key) { return gr::test::StoredText(dir.Path(), key).value_or(""); }

long long SummaryValue(const std::string& output, const std::string& key) {
    const std::regex re("summary:.* " + key + "=(-?[0-9]+)");
    std::smatch m;
    return std::regex_search(output, m, re) ? std::stoll(m[1]) : -1;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

using gr::test::Tail;

// Stores a whole number under `key` in the data folder's store, as the game would have.
void StoreInt(const gr::test::TempDir& dir, const std::string& key, long long value) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.Path() / "settings.db").string().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings(key, kind, value) VALUES(?, 'int', ?)", -1, &st, nullptr), SQLITE_OK);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, value);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST(SoakPets, FifteenFieldsWithTheTruckAndAPetAndTheirKeysAfterARestart) {
    gr::test::TempDir dir;
    const gr::test::ProgramRun run = gr::test::RunProgram("--headless --autoplay --seed 1 --fields 15 --frames 400000 --data-dir " + dir.Str());
    ASSERT_EQ(run.exitCode, 0) << Tail(run.output);
    EXPECT_EQ(SummaryValue(run.output, "fields"), 15);
    // The truck is freed early and drives on at every field after that.
    EXPECT_EQ(Stored(dir, "IsTrackOwn"), "1");
    EXPECT_GE(SummaryValue(run.output, "truck"), 11) << Tail(run.output);
    // Parked at its earning levels it threw out coins.
    EXPECT_GT(SummaryValue(run.output, "truck_earn"), 0);
    // The pet hatched, mowed, tired, rode the truck, was fed and came down again.
    EXPECT_EQ(Stored(dir, "IsPetOwned"), "1");
    EXPECT_GT(SummaryValue(run.output, "pet_cells"), 100);
    EXPECT_GE(Count(run.output, "Pet is Tired!"), 2);
    EXPECT_GE(Count(run.output, "Enter SitOnTruck state"), 2);
    EXPECT_GE(Count(run.output, "Exit SitOnTruck state"), 1);
    // Nothing at a position that is not a number, after any field.
    EXPECT_EQ(Count(run.output, "bad positions 0"), 15) << Tail(run.output);
    EXPECT_THAT(run.output, Not(HasSubstr("not a number")));

    const std::string pet = Stored(dir, "CurrentPet");
    ASSERT_FALSE(pet.empty());
    // The other pets have their egg fields laid out, 30 levels apart.
    EXPECT_NE(Stored(dir, "#defaultpet_chick"), "");
    const std::string energy = Stored(dir, "CurrentPetEnergy");
    EXPECT_FALSE(energy.empty());

    // A restart brings back the truck and the pet from the stored keys: the truck drives on to
    // the second field.
    const gr::test::ProgramRun again = gr::test::RunProgram("--headless --autoplay --seed 2 --fields 2 --frames 120000 --data-dir " + dir.Str());
    ASSERT_EQ(again.exitCode, 0) << Tail(again.output);
    EXPECT_THAT(again.output, HasSubstr("Enter Init state"));
    EXPECT_GE(SummaryValue(again.output, "truck"), 1);
    EXPECT_EQ(Stored(dir, "CurrentPet"), pet);
    EXPECT_EQ(Stored(dir, "IsTrackOwn"), "1");
    EXPECT_THAT(again.output, Not(HasSubstr("not a number")));
}

// A player who let the chained truck go by and wears an outfit meets the truck garage of level 4:
// steps up to it, takes the truck that comes out, and from then on the truck drives to every
// field and earns.
TEST(SoakPets, APlayerWithoutATruckTakesTheOneOutOfTheTruckGarage) {
    gr::test::TempDir dir;
    ASSERT_EQ(gr::test::RunProgram("--headless --new-game --seed 1 --frames 5 --data-dir " + dir.Str()).exitCode, 0);
    StoreInt(dir, "Level", 2);  // the third field is mowed next, the garage's is the one after
    StoreInt(dir, "TruckSpawnIndex", 99);
    StoreInt(dir, "outfit_farmer", 1);
    const gr::test::ProgramRun run = gr::test::RunProgram("--headless --autoplay --seed 5 --fields 4 --frames 200000 --data-dir " + dir.Str());
    ASSERT_EQ(run.exitCode, 0) << Tail(run.output);
    EXPECT_EQ(SummaryValue(run.output, "fields"), 4);
    EXPECT_THAT(run.output, HasSubstr("garage_truck:1"));
    EXPECT_EQ(Stored(dir, "IsTrackOwn"), "1") << Tail(run.output);
    EXPECT_GE(SummaryValue(run.output, "truck"), 1);
    EXPECT_GT(SummaryValue(run.output, "truck_earn"), 0);
    EXPECT_THAT(run.output, Not(HasSubstr("not a number")));
}

}  // namespace
