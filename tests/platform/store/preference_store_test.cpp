// The preference store's values, kinds, removal, persistence across reopen, file modes and open errors.
#include "platform/store/PreferenceStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

namespace {

using platform::PreferenceStore;
using platform::PrefKind;

// Exercises PreferenceStore against real files: values are written through one store, reach the
// disk by save() or by the store's destructor, and are read back through a second store opened on
// the same path. The fixture names a directory that does not exist yet, so opening and saving has
// to create it, and removes it when the test ends. Two tables drive the typed reads and the money
// amounts. The other tests cover removal, listing, permission bits and failing opens, the last
// with paths that cannot hold a store.
class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path()
            / ("matka-store-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
        // The name holds the test and the process id, and ids are reused, so a directory left by
        // an interrupted run could match; clearing it ensures that the test starts without a file.
        std::filesystem::remove_all(dir);
        file = dir / "prefs.db";
    }

    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    std::filesystem::path file;
};

unsigned mode_of(const std::filesystem::path& path)
{
    struct stat st { };
    ::stat(path.c_str(), &st);
    // The mask keeps the nine permission bits and drops the file type, so a directory with mode
    // 040700 gives 0700.
    return st.st_mode & 0777;
}

// One write and what the key "Token" must then give through each getter. A getter of another kind
// than the stored one gives its empty value: after set_int -7 the text is "" and the float 0.
struct ValueCase {
    const char* name;
    std::function<void(PreferenceStore&)> write;
    bool present;
    std::string text;
    std::int32_t integer;
    float real;
};

TEST_F(PreferenceStoreTest, ValuesReadBackByKindBeforeAndAfterReopen)
{
    using Store = PreferenceStore;
    // The length 7 counts a, the NUL, b, the space and the three UTF-8 bytes of the rupee sign.
    // Without it the string would end at the NUL and the row would test a plain "a".
    const ValueCase cases[] = {
        { "text", [](Store& s) { s.set_string("Token", "a1b2"); }, true, "a1b2", 0, 0 },
        { "empty text is present", [](Store& s) { s.set_string("Token", ""); }, true, "", 0, 0 },
        { "text with a NUL and UTF-8", [](Store& s) { s.set_string("Token", std::string("a\0b ₹", 7)); }, true,
            std::string("a\0b ₹", 7), 0, 0 },
        { "integer", [](Store& s) { s.set_int("Token", -7); }, true, "", -7, 0 },
        { "integer limits", [](Store& s) { s.set_int("Token", std::numeric_limits<std::int32_t>::min()); }, true, "",
            std::numeric_limits<std::int32_t>::min(), 0 },
        { "float", [](Store& s) { s.set_float("Token", 99.5f); }, true, "", 0, 99.5f },
        { "float not exact in decimal", [](Store& s) { s.set_float("Token", 0.1f); }, true, "", 0, 0.1f },
        { "absent", [](Store&) {}, false, "", 0, 0 },
        { "removed",
            [](Store& s) {
                s.set_string("Token", "x");
                s.remove("Token");
            },
            false, "", 0, 0 },
        { "last kind wins",
            [](Store& s) {
                // The second write replaces the first across kinds: has_key stays true, get_int
                // falls back to 0 instead of 5, and the text "5" is not read as a number.
                s.set_int("Token", 5);
                s.set_string("Token", "5");
            },
            true, "5", 0, 0 },
        { "other keys untouched", [](Store& s) { s.set_string("mobile", "9000000000"); }, false, "", 0, 0 },
    };
    for (const ValueCase& c : cases) {
        // Without this the "absent" row would find the Token that the row before it saved.
        std::filesystem::remove_all(dir);
        auto check = [&](const Store& store, const char* when) {
            EXPECT_EQ(store.has_key("Token"), c.present) << c.name << when;
            EXPECT_EQ(store.get_string("Token"), c.text) << c.name << when;
            EXPECT_EQ(store.get_int("Token"), c.integer) << c.name << when;
            EXPECT_EQ(store.get_float("Token"), c.real) << c.name << when;
        };
        {
            // The inner block destroys this store before the file is opened again, so the second
            // check reads what reached the disk.
            auto store = Store::open(file);
            c.write(*store);
            check(*store, " (in memory)");
            store->save();
        }
        check(*Store::open(file), " (reopened)");
    }
}

TEST_F(PreferenceStoreTest, RemovalAndOverwritesPersist)
{
    {
        auto store = PreferenceStore::open(file);
        store->set_string("Token", "t");
        store->set_string("mobile", "9000000000");
        store->save();
    }
    {
        auto store = PreferenceStore::open(file);
        store->remove("Token");
        // Removing a key that was never stored must neither fail nor disturb the other changes of
        // the same save.
        store->remove("never-there");
        store->set_string("mobile", "9111111111");
        store->save();
    }
    auto store = PreferenceStore::open(file);
    EXPECT_FALSE(store->has_key("Token"));
    EXPECT_EQ(store->get_string("mobile"), "9111111111");
}

TEST_F(PreferenceStoreTest, DestructorSavesPendingWrites)
{
    // The temporary store dies at the end of this statement, so its destructor has written the
    // file before the next line opens it. No save() is called.
    PreferenceStore::open(file)->set_float("AmountToDeduct", 12.25f);
    EXPECT_EQ(PreferenceStore::open(file)->get_float("AmountToDeduct"), 12.25f);
}

TEST_F(PreferenceStoreTest, AmountsKeepTheirPaiseAndFloatsAnOlderClientStoredStillRead)
{
    using platform::Amount;
    struct Case {
        const char* key;
        std::function<void(PreferenceStore&)> write;
        std::int64_t paise; // what get_amount reads after a reopen
        float real;         // what get_float reads
    };
    // 99999999 paise is 999999.99, which as a float rounds to 1000000, and 16777217 rounds to
    // 16777216; the paise must survive both. A stored float 0.1 reads as 10 paise, while the text
    // "500" is no amount and gives 0.
    const Case cases[] = {
        { "exact", [](PreferenceStore& s) { s.set_amount("exact", Amount::of_paise(99999999)); }, 99999999,
            1000000.0f },
        { "large", [](PreferenceStore& s) { s.set_amount("large", Amount::of_paise(1677721700)); }, 1677721700,
            16777216.0f },
        { "negative", [](PreferenceStore& s) { s.set_amount("negative", Amount::of_paise(-750)); }, -750, -7.5f },
        { "old float", [](PreferenceStore& s) { s.set_float("old float", 0.1f); }, 10, 0.1f },
        { "old limit", [](PreferenceStore& s) { s.set_float("old limit", 500.0f); }, 50000, 500.0f },
        { "text", [](PreferenceStore& s) { s.set_string("text", "500"); }, 0, 0.0f },
    };
    {
        auto store = PreferenceStore::open(file);
        for (const Case& c : cases)
            c.write(*store);
        store->save();
    }
    auto store = PreferenceStore::open(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store->get_amount(c.key).paise(), c.paise);
        EXPECT_EQ(store->get_float(c.key), c.real);
    }
    EXPECT_EQ(store->get_amount("absent").paise(), 0);
}

TEST_F(PreferenceStoreTest, EntriesListEveryValueSortedByKey)
{
    auto store = PreferenceStore::open(file);
    store->set_int("b", 2);
    store->set_string("c", "three");
    store->set_float("a", 1.5f);
    store->save();
    // These two changes stay unsaved, so the listing below must come from the store's current
    // values and not from the file: d appears and c is gone.
    store->set_int("d", 4);
    store->remove("c");

    auto entries = store->entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "a");
    EXPECT_EQ(entries[0].kind, PrefKind::real);
    EXPECT_EQ(entries[0].real, 1.5f);
    EXPECT_EQ(entries[1].key, "b");
    EXPECT_EQ(entries[1].kind, PrefKind::integer);
    EXPECT_EQ(entries[1].integer, 2);
    EXPECT_EQ(entries[2].key, "d");
}

TEST_F(PreferenceStoreTest, NewDirectoriesAndFileArePrivate)
{
    auto nested = dir / "data" / "matka" / "prefs.db";
    PreferenceStore::open(nested)->set_int("n", 1);

    // The usual umask of 022 would leave 0755 and 0644, so these modes show that the store narrows
    // what it creates, from the outermost new directory to the file.
    EXPECT_EQ(mode_of(dir), 0700u);
    EXPECT_EQ(mode_of(dir / "data" / "matka"), 0700u);
    EXPECT_EQ(mode_of(nested), 0600u);
}

TEST_F(PreferenceStoreTest, OpenFailsWithAMessageNamingTheFile)
{
    std::filesystem::create_directories(dir);
    auto not_a_dir = dir / "plain-file";
    std::ofstream(not_a_dir) << "x";
    auto garbage = dir / "garbage.db";
    std::ofstream(garbage) << std::string(4096, 'G');

    // A path below a plain file, where no directory can be made; a file whose content is no store;
    // and a directory in place of a file.
    const std::filesystem::path cases[] = { not_a_dir / "prefs.db", garbage, dir };
    for (const auto& path : cases) {
        try {
            PreferenceStore::open(path);
            ADD_FAILURE() << path << " opened";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
        }
    }
}

}
