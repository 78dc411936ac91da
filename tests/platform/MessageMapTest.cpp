/*
 * Checks how SendMessage finds a handler. A derived dialog's table is searched first, entry by
 * entry, and the first match wins. A message that matches nothing goes on to the table named as
 * base, ending at CDialog's, which binds IDOK, IDCANCEL and the close request. A parameterised set
 * of cases sends each message to a fresh DerivedProbe and compares the handler log. A separate
 * test checks that a notify handler's result value becomes SendMessage's return.
 */
#include "CDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class BaseProbe : public CDialog {
public:
    BaseProbe() : CDialog(0) {}
    std::vector<std::string> log;

    static const MessageMap* ThisMessageMap() {
        static const MessageMapEntry entries[] = {
            MapCommand<&BaseProbe::OnBaseFirst>(100),
            MapCommand<&BaseProbe::OnBaseOnly>(300),
        };
        // The base link: commands this table lacks, such as IDOK, fall through to CDialog's table.
        static const MessageMap map{CDialog::ThisMessageMap(), entries};
        return &map;
    }
    const MessageMap* GetMessageMap() const override { return ThisMessageMap(); }

    // Reached through CDialog's table, which the dialog_table_binds_idok and
    // close_request_becomes_cancel cases show.
    void OnOK() override { log.push_back("ok"); }
    void OnCancel() override { log.push_back("cancel"); }

protected:
    void OnBaseFirst() { log.push_back("base.100"); }
    void OnBaseOnly() { log.push_back("base.300"); }
};

class DerivedProbe : public BaseProbe {
public:
    static const MessageMap* ThisMessageMap() {
        static const MessageMapEntry entries[] = {
            MapCommand<&DerivedProbe::OnFirst>(100),
            MapCommand<&DerivedProbe::OnShadowed>(100),
            MapCommandCode<&DerivedProbe::OnChange>(EN_CHANGE, 200),
            MapNotify<&DerivedProbe::OnPick>(MCN_SELECT, 1000),
            MapSize<&DerivedProbe::OnSize>(),
            MapTimer<&DerivedProbe::OnTimer>(),
        };
        static const MessageMap map{BaseProbe::ThisMessageMap(), entries};
        return &map;
    }
    const MessageMap* GetMessageMap() const override { return ThisMessageMap(); }

protected:
    void OnFirst() { log.push_back("derived.100"); }
    void OnShadowed() { log.push_back("derived.100.second"); }
    void OnChange() { log.push_back("derived.change"); }
    void OnPick(LRESULT* result) {
        log.push_back("derived.pick");
        *result = 5;
    }
    void OnSize(UINT type, int cx, int cy) {
        log.push_back("size " + std::to_string(type) + " " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    void OnTimer(UINT_PTR id) { log.push_back("timer " + std::to_string(id)); }
};

struct DispatchCase {
    const char* name;
    Message message;
    std::vector<std::string> expected;
};
// Makes gtest print the case name instead of the raw bytes of the struct.
void PrintTo(const DispatchCase& row, std::ostream* out) {
    *out << row.name;
}

class DispatchTest : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchTest, FirstMatchingEntryOfTheNearestTableHandlesIt) {
    // A fresh probe for each case, so the log holds only this message's handlers.
    DerivedProbe probe;
    Message message = GetParam().message;
    probe.SendMessage(message);
    EXPECT_EQ(probe.log, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DispatchTest,
    ::testing::Values(
        DispatchCase{"first_entry_wins_over_later_and_base", Message::Command(100), {"derived.100"}},
        DispatchCase{"notification_code_must_match", Message::Command(200, EN_CHANGE), {"derived.change"}},
        DispatchCase{"same_id_other_code_is_unmatched", Message::Command(200), {}},
        DispatchCase{"unmatched_goes_to_base_table", Message::Command(300), {"base.300"}},
        DispatchCase{"dialog_table_binds_idok", Message::Command(IDOK), {"ok"}},
        DispatchCase{"dialog_table_binds_idcancel", Message::Command(IDCANCEL), {"cancel"}},
        DispatchCase{"close_request_becomes_cancel", Message::SysCommand(SC_CLOSE), {"cancel"}},
        DispatchCase{"size_parameters_arrive", Message::Size(SIZE_MAXIMIZED, 600, 400), {"size 2 600x400"}},
        DispatchCase{"timer_number_arrives", Message::Timer(7), {"timer 7"}},
        DispatchCase{"notify_from_other_control_unmatched", Message::Notify(1001, MCN_SELECT), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DispatchResultTest, NotificationResultComesBack) {
    DerivedProbe probe;
    EXPECT_EQ(probe.SendMessage(Message::Notify(1000, MCN_SELECT)), 5);
    EXPECT_EQ(probe.log, std::vector<std::string>{"derived.pick"});
}

} // namespace
