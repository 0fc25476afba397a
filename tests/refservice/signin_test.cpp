// Registration with and without OTP, sign-in, reset, password change and guest play, through HTTP.
#include "tests/refservice/PeakMemory.h"
#include "tests/refservice/ServiceFixture.h"

namespace refservice_test {
namespace {

using SignIn = OnBothStores;
// Each TEST_P below runs once for each entry of both_stores, so the messages, limits and counts it
// expects have to hold whichever store is underneath.
INSTANTIATE_TEST_SUITE_P(BothStores, SignIn, both_stores, store_name);

// With the code pinned to 4321, a test can enter the right OTP without reading a sent message, and
// can rely on 0000, 1111 or 9999 being wrong.
refservice::Settings with_fixed_otp()
{
    refservice::Settings settings;
    settings.fixed_otp = "4321";
    return settings;
}

TEST_P(SignIn, RegistrationWithOtpSignsInAndWrongCodesSpendTheOtp)
{
    Service service(with_fixed_otp());
    const Json sent = service.first(
        "register.php", { { "usermobile", "9000000021" }, { "promocode", "" }, { "password", "secret1" } });
    ASSERT_EQ(sent["status"], 1) << sent.dump();
    // The handle, not the mobile number, is what registerotp.php takes as tokenver. The steps
    // below cannot run without it, hence ASSERT rather than EXPECT around it.
    const std::string handle = sent["TokenOpt"];
    ASSERT_EQ(handle.size(), 64u);

    // One wrong entry must leave the OTP usable, as the right code straight after it still signs
    // in.
    EXPECT_EQ(
        service.first("registerotp.php", { { "otpver", "0000" }, { "tokenver", handle } })["message"], "Wrong OTP");
    const Json signed_in = service.first("registerotp.php", { { "otpver", "4321" }, { "tokenver", handle } });
    ASSERT_EQ(signed_in["status"], 1) << signed_in.dump();
    EXPECT_EQ(signed_in["mobile"], "9000000021");
    // The vertoken from registration has to work as a session token at once, with no separate
    // sign-in.
    EXPECT_EQ(service.first("validatetoken.php", { { "token", signed_in["vertoken"] } })["status"], 1);
    // The same code cannot be used twice.
    EXPECT_EQ(service.first("registerotp.php", { { "otpver", "4321" }, { "tokenver", handle } })["status"], 0);

    // Five wrong entries spend a code, even the right one after them.
    service.set_time(at(11));
    const std::string second = service.first(
        "register.php", { { "usermobile", "9000000022" }, { "promocode", "" }, { "password", "secret1" } })["TokenOpt"];
    for (int i = 0; i < 5; ++i)
        service.first("registerotp.php", { { "otpver", "9999" }, { "tokenver", second } });
    // This is the sixth entry for the handle. The replies to the five wrong ones are not checked,
    // so this refusal of the right code is what proves the OTP was spent.
    EXPECT_EQ(service.first("registerotp.php", { { "otpver", "4321" }, { "tokenver", second } })["status"], 0);
}

TEST_P(SignIn, RefusalsOfTheWaysIn)
{
    Service service(with_fixed_otp());
    // This is the one registered number in the table. 9000000032, 9000000098 and 9000000099 must
    // stay without an account, so a new row must not register them.
    service.player("9000000031");
    // The rows run in order against one service, so a row that succeeded would change what later
    // rows meet. A wrong password and an unregistered number expect the same sign-in message, so
    // that reply does not tell them apart. The forgetotp.php row sends the right code, 4321, but
    // no reset was asked for, so there is no OTP for it to match.
    const struct {
        const char* endpoint;
        Fields fields;
        const char* message;
    } cases[] = {
        { "loginpass.php", { { "tokenver", "9000000031" }, { "password", "wrong12" } },
            "Invalid mobile number or password" },
        { "loginpass.php", { { "tokenver", "9000000099" }, { "password", "secret1" } },
            "Invalid mobile number or password" },
        { "loginpass.php", { { "tokenver", "90000000" }, { "password", "secret1" } },
            "Enter a 10 digit mobile number" },
        { "registerpass.php", { { "mobile", "9000000031" }, { "password", "secret1" }, { "promocode", "" } },
            "This mobile number is already registered. Please sign in" },
        { "registerpass.php", { { "mobile", "9000000032" }, { "password", "abc" }, { "promocode", "" } },
            "Password must be 5 to 64 characters long" },
        { "registerpass.php", { { "mobile", "9000000032" }, { "password", "secret1" }, { "promocode", "NOSUCH" } },
            "Promo code not found" },
        { "register.php", { { "usermobile", "9000000031" }, { "promocode", "" }, { "password", "secret1" } },
            "This mobile number is already registered. Please sign in" },
        { "registerotp.php", { { "otpver", "4321" }, { "tokenver", "unknown" } },
            "This OTP has expired. Please ask for a new one" },
        { "forgetmobile.php", { { "Forgetmobile", "9000000098" } }, "No account with this mobile number" },
        { "forgetotp.php", { { "Forgetmobile", "9000000031" }, { "Forgetotp", "4321" }, { "newpassword", "secret2" } },
            "This OTP has expired. Please ask for a new one" },
        { "validatetoken.php", { { "token", "" } }, refservice::session_expired },
    };
    for (const auto& c : cases) {
        const Json record = service.first(c.endpoint, c.fields);
        // A refusal is a normal record with status 0 and a message for the player. The endpoint is
        // added to the output because a failing line in this loop would not say which row it was.
        EXPECT_EQ(record["status"], 0) << c.endpoint;
        EXPECT_EQ(record["message"], c.message) << c.endpoint;
    }
}

TEST_P(SignIn, ReferralCountsAsAFriendOfThePromoCodesOwner)
{
    Service service;
    const std::string token = service.player("9000000041");
    // The promo code is read from the owner's wallet rather than written here, as the service
    // assigns it to the account.
    const std::string code = service.first("livewallet.php", { { "verToken", token } })["promocode"];
    const Json friend_record = service.first(
        "registerpass.php", { { "mobile", "9000000042" }, { "password", "secret1" }, { "promocode", code } });
    EXPECT_EQ(friend_record["status"], 1);
    // The owner's token was opened before the friend registered, so the count has to be current
    // and not one remembered from sign-in.
    EXPECT_EQ(service.first("validatetoken.php", { { "token", token } })["friends"], 1);
}

TEST_P(SignIn, ResetChangesThePasswordAndSignsOutEveryDevice)
{
    Service service(with_fixed_otp());
    const std::string token = service.player("9000000051");
    EXPECT_EQ(service.first("forgetmobile.php", { { "Forgetmobile", "9000000051" } })["status"], 1);
    // The clock has not moved since the first request, so this one falls inside the 30 second
    // wait.
    EXPECT_EQ(service.first("forgetmobile.php", { { "Forgetmobile", "9000000051" } })["message"],
        "Please wait 30 seconds before asking for another OTP");
    EXPECT_EQ(
        service.first("forgetotp.php",
            { { "Forgetmobile", "9000000051" }, { "Forgetotp", "1111" }, { "newpassword", "fresh12" } })["message"],
        "Wrong OTP");
    EXPECT_EQ(
        service.first("forgetotp.php",
            { { "Forgetmobile", "9000000051" }, { "Forgetotp", "4321" }, { "newpassword", "fresh12" } })["status"],
        1);
    // The token was opened before the reset, so it must be dead now. The next two lines check that
    // the password was replaced and the old one no longer works.
    EXPECT_EQ(service.first("validatetoken.php", { { "token", token } })["status"], 0);
    EXPECT_EQ(service.first("loginpass.php", { { "tokenver", "9000000051" }, { "password", "secret1" } })["status"], 0);
    EXPECT_EQ(service.first("loginpass.php", { { "tokenver", "9000000051" }, { "password", "fresh12" } })["status"], 1);
}

TEST_P(SignIn, PasswordChangeKeepsThisDeviceAndSignsOutTheOthers)
{
    Service service;
    const std::string here = service.player("9000000061");
    // This second sign-in to the same account gives another session beside the first, standing for
    // another device.
    const std::string there
        = service.first("loginpass.php", { { "tokenver", "9000000061" }, { "password", "secret1" } })["vertoken"];
    EXPECT_EQ(service.first("passwrodch.php",
                  { { "verToken", here }, { "oldPass", "nope123" }, { "NewPass", "fresh12" } })["message"],
        "Old password is wrong");
    EXPECT_EQ(service.first("passwrodch.php",
                  { { "verToken", here }, { "oldPass", "secret1" }, { "NewPass", "fresh12" } })["status"],
        1);
    // The session that made the change survives while the other ends. This differs from a reset by
    // OTP, which ends the caller's earlier session too.
    EXPECT_EQ(service.first("validatetoken.php", { { "token", here } })["status"], 1);
    EXPECT_EQ(service.first("validatetoken.php", { { "token", there } })["status"], 0);
    EXPECT_EQ(service.first("loginpass.php", { { "tokenver", "9000000061" }, { "password", "fresh12" } })["status"], 1);
}

TEST_P(SignIn, GuestsPlayWithoutAMobileNumberAndCannotWithdraw)
{
    Service service;
    // Guest sign-in is a GET without fields, so it goes through get() and the record is taken from
    // the reply's array by hand.
    const Reply guest = service.get("/api/playasguestlogin.php");
    ASSERT_EQ(guest.status, 200);
    const Json profile = guest.json[0];
    EXPECT_EQ(profile["status"], 1);
    EXPECT_EQ(profile["mobile"], "");
    const std::string token = profile["vertoken"];
    EXPECT_EQ(service.first(
                  "withrequest.php", { { "verToken", token }, { "WithAMount", "500" }, { "type", "1" } })["message"],
        "A guest account cannot withdraw. Please register");
    // Both passwords are of a permitted length, so the refusal can only be about the account being
    // a guest.
    EXPECT_EQ(service.first("passwrodch.php",
                  { { "verToken", token }, { "oldPass", "secret1" }, { "NewPass", "fresh12" } })["message"],
        "A guest account has no password. Please register");
    // A query on the guest sign-in is refused like an unexpected form field.
    EXPECT_EQ(service.get("/api/playasguestlogin.php?x=1").json[0]["status"], 0);
}

TEST_P(SignIn, WrongPasswordsLockTheNumberAndThenTheAddressForAWhile)
{
    Service service;
    for (int i = 0; i < 6; ++i)
        service.player("900000090" + std::to_string(i));
    // Every sign-in below comes from the test's one loopback address.
    const auto sign_in = [&](const std::string& mobile, const std::string& password) {
        return service.first("loginpass.php", { { "tokenver", mobile }, { "password", password } })["message"];
    };
    // A right password clears the number's run of wrong ones.
    for (int round = 0; round < 2; ++round) {
        // Four is one short of the lock. Two rounds make eight wrong entries, so if the right
        // password did not clear the run, the first wrong one of round two would be the fifth and
        // lock the number.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(sign_in("9000000900", "wrong12"), "Invalid mobile number or password");
        EXPECT_EQ(sign_in("9000000900", "secret1"), "Login successful");
    }
    // Five wrong ones in a row lock the number, even against the right one, for 15 minutes.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sign_in("9000000901", "wrong12"), "Invalid mobile number or password");
    EXPECT_EQ(
        sign_in("9000000901", "secret1"), "Too many wrong passwords for this number. Please try again in 15 minutes");
    // Another number still signs in from the same address, so the lock above belongs to the
    // number. This success, like the two in the rounds above, must not clear the address's count,
    // which goes on to reach 8 + 5 + 7 = 20.
    EXPECT_EQ(sign_in("9000000902", "secret1"), "Login successful");
    // Twenty wrong ones from one address, spread over numbers, lock the address: 13 so far, then 7 more.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(sign_in(i < 4 ? "9000000903" : "9000000904", "wrong12"), "Invalid mobile number or password");
    // This number has had no wrong password, so only the address lock can refuse it.
    EXPECT_EQ(
        sign_in("9000000905", "secret1"), "Too many wrong passwords from this network. Please try again in 15 minutes");
    // Once the 15 minutes are over both locks lift: the first sign-in checks the number that was
    // locked, the second the address.
    service.set_time(at(10, 16));
    EXPECT_EQ(sign_in("9000000901", "secret1"), "Login successful");
    EXPECT_EQ(sign_in("9000000905", "secret1"), "Login successful");
}

// Each hash takes 19 MiB while it runs; they run one per core, however many sign-ins come at once.
TEST_P(SignIn, ManySignInsAtOnceHashOnePerCore)
{
    refservice::Settings settings;
    // At the usual limit of twenty the address would lock during the run, and later sign-ins could
    // be refused before any hashing. Even with one turn there are 6 * 1 + 16 = 22 of them.
    settings.wrong_passwords_per_address = 1000;
    Service service(settings);
    const int turns = static_cast<int>(refservice::secrets::hashes_at_once());
    const int sign_ins = 6 * turns + 16;
    // This has to exist before the threads start, so that the growth it reports covers their
    // hashing.
    PeakMemory memory;
    std::atomic<int> refused { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < sign_ins; ++i)
        threads.emplace_back([&, i] {
            // Each thread uses a number of its own, so none collects the five wrong passwords that
            // lock a number.
            const Reply reply = service.post(
                "loginpass.php", { { "tokenver", std::to_string(9100000000LL + i) }, { "password", "wrong12" } });
            // The comparison adds 1 or 0 to the atomic, so a failed request or an odd status shows
            // up as a count below sign_ins.
            refused += reply.status == 200 && reply.json[0]["status"] == 0;
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(refused, sign_ins);
    if (memory_is_measured) {
        // The bound allows 20 MiB for each turn and two more, plus 32 MiB for everything else.
        // With 4 turns that is 6 * 20 + 32 = 152 MiB, while the 40 sign-ins hashing together would
        // take 760 MiB.
        EXPECT_LT(memory.grown_mib(), (turns + 2) * 20 + 32) << turns << " cores";
    }
}

// Codes sent and wrong codes tried are capped per number and hour and per number and day; nine wrong codes a day
// against 10000 keep the chance of guessing below 1 in 1000.
TEST_P(SignIn, ResetCodesAreCappedPerNumberAndHourAndDay)
{
    Service service(with_fixed_otp());
    service.player("9000000911");
    service.player("9000000912");
    std::int64_t now = at(10);
    // The test keeps its own time and each call moves it on before asking. Steps of 31 seconds get
    // past the 30 second wait between OTPs, so a refusal after one comes from a cap.
    const auto send = [&](const std::string& mobile, std::int64_t seconds_later) {
        now += seconds_later;
        service.set_time(now);
        return service.first("forgetmobile.php", { { "Forgetmobile", mobile } })["message"];
    };
    const auto reset = [&](const std::string& code) {
        return service.first("forgetotp.php",
            { { "Forgetmobile", "9000000911" }, { "Forgetotp", code }, { "newpassword", "fresh12" } })["message"];
    };
    EXPECT_EQ(send("9000000911", 0), "OTP sent to 9000000911");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(reset("1111"), "Wrong OTP");
    EXPECT_EQ(send("9000000911", 31), "OTP sent to 9000000911");
    // This is the fifth wrong code of the hour, four on the first OTP and one on the second.
    // Asking for a new OTP must not start the count again, or the next line would change the
    // password.
    EXPECT_EQ(reset("1112"), "Wrong OTP");
    EXPECT_EQ(reset("4321"), "Too many wrong OTPs for this number. Please try again in an hour");
    EXPECT_EQ(send("9000000911", 31), "OTP sent to 9000000911");
    // The fourth request within 93 seconds is refused, since three OTPs an hour is the cap. The
    // third was still sent, so the cap on wrong codes does not stop sending.
    EXPECT_EQ(send("9000000911", 31), "Too many OTPs for this number. Please try again in an hour");

    // The next hour takes four more wrong codes, the ninth of the day.
    EXPECT_EQ(send("9000000911", 3600 + 660), "OTP sent to 9000000911");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(reset("1113"), "Wrong OTP");
    // The count is now 5 + 4 = 9, so the daily cap answers although this hour has seen only four
    // wrong codes.
    EXPECT_EQ(reset("4321"), "Too many wrong OTPs for this number. Please try again tomorrow");
    // The second number has counts of its own. This send and the two after it use up its hour.
    EXPECT_EQ(send("9000000912", 0), "OTP sent to 9000000912");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(send("9000000912", 31), "OTP sent to 9000000912");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(send("9000000912", i == 0 ? 3601 : 31), "OTP sent to 9000000912");
    // Three OTPs in each of two hours make six. The 3601 second step frees the hour again, so this
    // seventh request can only meet the daily cap.
    EXPECT_EQ(send("9000000912", 3601), "Too many OTPs for this number. Please try again tomorrow");

    // A day later both the sending and the code entry are open again, so the right code that was
    // refused before now changes the password.
    EXPECT_EQ(send("9000000911", 86400), "OTP sent to 9000000911");
    EXPECT_EQ(reset("4321"), "Password changed. Please sign in with your new password");
    // Registration codes are capped the same way.
    for (int i = 0; i < 4; ++i) {
        now += 31;
        service.set_time(now);
        // The OTP is never entered, so the number stays unregistered and each request is judged by
        // the cap alone: i = 0 to 2 are sent, i = 3 is refused.
        EXPECT_EQ(service.first("register.php",
                      { { "usermobile", "9000000913" }, { "promocode", "" }, { "password", "secret1" } })["message"],
            i < 3 ? "OTP sent to 9000000913" : "Too many OTPs for this number. Please try again in an hour");
    }
}

TEST_P(SignIn, GuestSignUpsAreLimitedPerAddressAndHour)
{
    Service service;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(service.get("/api/playasguestlogin.php").json[0]["status"], 1) << i;
    // Ten guests are allowed, so this eleventh request in the same hour is the first to be
    // refused.
    const Json refused = service.get("/api/playasguestlogin.php").json[0];
    EXPECT_EQ(refused["status"], 0);
    EXPECT_EQ(refused["message"], "Too many guest accounts from this network. Please try again in an hour");
    service.set_time(at(11, 1));
    EXPECT_EQ(service.get("/api/playasguestlogin.php").json[0]["status"], 1);
}

TEST_P(SignIn, ExpiredTokensAreRefused)
{
    Service service;
    const std::string token = service.player("9000000071");
    // This checks only that a token is dead after 31 days, not the exact moment it expires.
    service.set_time(at(10) + 31LL * 86400);
    EXPECT_EQ(service.wallet(token)["status"], 0);
}

} // namespace
} // namespace refservice_test
