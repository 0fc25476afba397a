// The tests' own screen controllers (layouts in tests/support/assets/screens/): "Probe" binds every node kind,
// argument kind and picture field; "ProbeRow" lives in each row of its list; "ProbeTwin" shares a field name with
// "Probe". Everything they do is written to the log, which the driver prints and the tests read.
//
// Header only, with inline registrations, so that each test program that includes it registers the kinds once.
#pragma once

#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/sys/SystemServices.h"
#include "platform/ui/Controller.h"
#include "platform/ui/ScreenHost.h"
#include "service/Service.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace probe {

// What the waiting routines did, kept outside the controller so that a test can read it after the screen is gone.
struct Trace {
    // Shared by all Probe objects in the program, so a test calls reset() before it counts.
    static inline int routines_ended = 0;
    static inline int resumed = 0;
    static void reset() { routines_ended = resumed = 0; }
};

// Stands as a local in a routine. Its destructor runs when the routine finishes and also when its
// frame is destroyed while suspended, so routines_ended counts both endings. Three routines
// dropped in mid-wait give routines_ended 3 and resumed 0.
struct EndMark {
    ~EndMark() { ++Trace::routines_ended; }
};

// Operations either log a line at once or start a routine that reports later through the log or
// Title. The node pointers start as null and set_up() already uses Entry and Sound, so the fields
// must be bound before it runs.
class Probe : public platform::Controller {
public:
    platform::Node* Title = nullptr;
    platform::Node* Note = nullptr;
    platform::Node* Entry = nullptr;
    platform::Node* Secret = nullptr;
    platform::Node* Go = nullptr;
    platform::Node* Locked = nullptr;
    platform::Node* Sound = nullptr;
    platform::Node* Logo = nullptr;
    platform::Node* Rows = nullptr;
    platform::Node* RowTemplate = nullptr;
    platform::Node* Hidden = nullptr;
    platform::Node* Absent = nullptr; // optional, and absent from the layout
    std::vector<platform::Node*> Tabs;
    platform::PictureRef Badge;
    std::vector<platform::PictureRef> Badges;
    // Counts the resumptions of WaitFrames, not the calls of update().
    int frames = 0;
    // The sum of the frame times given to update(), so a test can compare it with the time it let
    // pass.
    double updated_seconds = 0;

    static void describe(platform::Describe<Probe>& d)
    {
        d.field("Title", &Probe::Title);
        d.field("Note", &Probe::Note);
        d.field("Entry", &Probe::Entry);
        d.field("Secret", &Probe::Secret);
        d.field("Go", &Probe::Go);
        d.field("Locked", &Probe::Locked);
        d.field("Sound", &Probe::Sound);
        d.field("Logo", &Probe::Logo);
        d.field("Rows", &Probe::Rows);
        d.field("RowTemplate", &Probe::RowTemplate);
        d.field("Hidden", &Probe::Hidden);
        // No method here uses Absent, so it may stay null.
        d.field("Absent", &Probe::Absent, platform::Need::optional);
        d.field("Tabs", &Probe::Tabs);
        d.field("Badge", &Probe::Badge);
        d.field("Badges", &Probe::Badges);
        d.op("GoLater", &Probe::GoLater);
        d.op("Pick", &Probe::Pick);
        d.op("Say", &Probe::Say);
        d.op("Show", &Probe::Show);
        d.op("AddRow", &Probe::AddRow);
        d.op("Send", &Probe::Send);
        d.op("OpenLink", &Probe::OpenLink);
        d.op("StartWaits", &Probe::StartWaits);
        d.op("Fail", &Probe::Fail);
        d.op("Leave", &Probe::Leave);
        d.op("Later", &Probe::Later);
        d.op("Quit", &Probe::Quit);
    }

    void loaded() override { platform::log::info("Probe loaded"); }
    void set_up() override
    {
        platform::log::info("Probe set up");
        // The subscriptions are kept in members and so last as long as the controller. Both
        // handlers capture nothing and only log.
        m_entry_changes
            = Entry->on_text_changed.add([](const std::string& text) { platform::log::info("Entry now " + text); });
        m_sound_changes
            = Sound->on_toggle_changed.add([](bool on) { platform::log::info(on ? "Sound on" : "Sound off"); });
    }
    void update(double frame_seconds) override { updated_seconds += frame_seconds; }
    void back_pressed() override { platform::log::info("Probe heard back"); }

    void GoLater()
    {
        platform::log::info("Go with " + Entry->text());
        // Entry is read now, not when the second is over. With "abc" typed, the title becomes
        // "Done abc" even if the field changes in between.
        start(SetTitleAfter(1, "Done " + Entry->text()));
    }
    void Pick(int number) { platform::log::info("Picked " + std::to_string(number)); }
    void Say(std::string text) { platform::log::info("Said " + text); }
    void Show(platform::Node* node) { platform::log::info("Shown " + node->text()); }
    void AddRow()
    {
        platform::Node& row = screen().add_row(*Rows, *RowTemplate);
        // The count is read after the row is added: 4 children give the id 3.
        row.find("RowId")->set_text(std::to_string(Rows->children().size() - 1));
    }
    // Both texts are copied into the routine at this moment, so later typing does not change the
    // form.
    void Send() { start(SendForm(Entry->text(), Secret->text())); }
    // Going through system_services() lets an implementation such as RecordedSystem keep the URL
    // instead of opening a browser.
    void OpenLink() { platform::system_services().open_url(service::AppUrl1 + "pay.php?amount=10&token=tok123"); }
    // A routine on each kind of wait: seconds, frames and a reply; none may run on after the screen is left.
    void StartWaits()
    {
        start(WaitSeconds());
        start(WaitFrames());
        start(WaitReply());
    }
    void Fail() { start(FailAfter(0.5)); }
    // This is only a request; the host carries out the switch when the frame ends, so the rest of
    // the frame still runs on this screen.
    void Leave() { screen().request_switch("ProbeOther"); }
    void Quit() { screen().request_quit(); }
    void Later()
    {
        // The lambda holds a bare this and uses Title, so it may run only while the controller and
        // its nodes live.
        call_later(2, [this] {
            Title->set_text("Later");
            platform::log::info("Later ran");
        });
    }

private:
    // Parameters of the routines are taken by value because they are used after a suspension, when
    // the caller's strings may be gone. A reference would dangle.
    platform::Routine SetTitleAfter(double seconds, std::string text)
    {
        co_await platform::wait_seconds(seconds);
        Title->set_text(text);
        platform::log::info(text);
    }
    platform::Routine SendForm(std::string mobile, std::string password)
    {
        auto request = service::post("probe.php", { { "mobile", mobile }, { "password", password } });
        auto reply = co_await request;
        // The status is logged but not tested: the body of an error reply becomes the title just
        // as that of a 200 does.
        platform::log::info("Reply " + std::to_string(reply.status) + " " + reply.body);
        Title->set_text(reply.body);
    }
    platform::Routine WaitSeconds()
    {
        // The mark is made before the first wait, so it counts the routine even if that wait never
        // ends.
        EndMark mark;
        co_await platform::wait_seconds(5);
        // Reached only if the wait runs its full five seconds, so a count above zero after an
        // early leave shows a routine that outlived its screen.
        ++Trace::resumed;
        Title->set_text("after seconds");
    }
    platform::Routine WaitFrames()
    {
        EndMark mark;
        // The loop has no exit. The mark is counted when the suspended frame is destroyed, and the
        // progress made until then is in frames.
        for (;;) {
            co_await platform::next_frame();
            ++frames;
        }
    }
    platform::Routine WaitReply()
    {
        EndMark mark;
        auto request = service::get("slow.php");
        auto reply = co_await request;
        ++Trace::resumed;
        Title->set_text(reply.body);
    }
    platform::Routine FailAfter(double seconds)
    {
        co_await platform::wait_seconds(seconds);
        // Thrown after a suspension, so Fail() has long returned and cannot catch it; the
        // exception comes out of the code that resumes the routine.
        throw std::runtime_error("probe failed on purpose");
    }
    platform::Subscription m_entry_changes;
    platform::Subscription m_sound_changes;
};

class ProbeRow : public platform::Controller {
public:
    platform::Node* RowId = nullptr;
    platform::Node* RowName = nullptr;

    static void describe(platform::Describe<ProbeRow>& d)
    {
        d.field("RowId", &ProbeRow::RowId);
        d.field("RowName", &ProbeRow::RowName);
        d.op("Choose", &ProbeRow::Choose);
        d.op("Remove", &ProbeRow::Remove);
    }
    // The parent is used without a test, so the row must already hang in the tree when set_up()
    // runs.
    void set_up() override { RowName->set_text("row of " + node().parent()->name()); }

    // Logs the text of the node passed in, not of RowId, so the log shows which node the argument
    // led to.
    void Choose(platform::Node* id) { platform::log::info("Chose row " + id->text()); }
    void Remove() { destroy_with_node(); }
};

// Listens to its own Entry and logs with the prefix "Twin now", where Probe writes "Entry now", so
// the log tells which of the two controllers heard a change.
class ProbeTwin : public platform::Controller {
public:
    platform::Node* Entry = nullptr;

    static void describe(platform::Describe<ProbeTwin>& d) { d.field("Entry", &ProbeTwin::Entry); }
    void set_up() override
    {
        m_entry_changes
            = Entry->on_text_changed.add([](const std::string& text) { platform::log::info("Twin now " + text); });
    }

private:
    platform::Subscription m_entry_changes;
};

inline const platform::ControllerRegistration<Probe> probe_registration("Probe");
inline const platform::ControllerRegistration<ProbeRow> probe_row_registration("ProbeRow");
inline const platform::ControllerRegistration<ProbeTwin> probe_twin_registration("ProbeTwin");

}
