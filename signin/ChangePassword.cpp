// The password change.
#include "signin/ChangePassword.h"

#include "frame/ActionReply.h"
#include "platform/log/Log.h"
#include "platform/sys/Text.h"
#include "service/ChangePassResponse.h"
#include "service/Service.h"
#include "signin/UserDataManager.h"

// Sends a new password together with the old one and shows the service's answer in the message
// popup. PasswrodChange checks both fields and starts ChangePass, which posts them with the stored
// token and waits. A transport failure, a status other than 200 or a reply that does not decode
// ends the routine with no popup.
MATKA_CONTROLLER(ChangePassword);

void ChangePassword::describe(platform::Describe<ChangePassword>& d)
{
    d.field("OldPasswrod", &ChangePassword::OldPasswrod, platform::Need::optional);
    d.field("NewPasswrod", &ChangePassword::NewPasswrod, platform::Need::optional);
    d.op("PasswrodChange", &ChangePassword::PasswrodChange);
}

void ChangePassword::PasswrodChange()
{
    // Both fields are declared optional, so null is tested before text() is read. Four characters
    // are refused, five pass.
    if (!OldPasswrod || platform::char_count(OldPasswrod->text()) < 5) {
        UserDataManager::ErrorView("Old Password invalid ", 2);
        return;
    }
    if (!NewPasswrod || platform::char_count(NewPasswrod->text()) < 5) {
        UserDataManager::ErrorView("New Password invalid ", 2);
        return;
    }
    start(ChangePass(OldPasswrod->text(), NewPasswrod->text()));
}

platform::Routine ChangePassword::ChangePass(std::string text, std::string text2)
{
    auto request = service::post_once("passwrodch.php",
        { { "verToken", service::stored_token() }, { "oldPass", text }, { "NewPass", text2 } }, m_change);
    auto reply = co_await request;
    auto record = action_record<ChangePassResponse>(reply, m_change);
    if (!record)
        co_return;
    if (record->status == 1)
        UserDataManager::ErrorView(record->message, 3);
    else
        UserDataManager::ErrorView(record->message, 1);
}
