// A learner's list and settings: usr.t and the settings file. Any bytes are read; what is written
// from them reads back the same. (The repetition file and its copy list have a target of their
// own, repetition_files: one run reading all four took too long for the fuzzer to go far.)

#include "core/settings.h"
#include "core/users.h"
#include "fuzz_support.h"

using namespace dyd;

namespace {

// Whether text was checked already: the readers and writers are pure functions, so a written
// text that the last run wrote too reads back as it did then. Most inputs are no settings file
// at all and all of them write the default settings, whose read-back would otherwise take a
// third of every run.
bool CheckedBefore(std::string& last, const std::string& text) {
    if (text == last) {
        return true;
    }
    last = text;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::Bytes(data, size);

    const UserList users = ParseUserList(bytes);
    fuzz::Require(users.users.size() <= static_cast<std::size_t>(kMaxUsers), "at most 50 users");
    const std::string usersWritten = FormatUserList(users);
    fuzz::Require(FormatUserList(ParseUserList(usersWritten)) == usersWritten,
                  "the learner list reads back the same");

    std::vector<SettingsRepair> repairs;
    const Settings settings = ParseSettings(bytes, &repairs);
    const std::string settingsWritten = FormatSettings(settings);
    static std::string lastSettings;
    if (!CheckedBefore(lastSettings, settingsWritten)) {
        fuzz::Require(FormatSettings(ParseSettings(settingsWritten)) == settingsWritten,
                      "settings read back the same");
    }
    return 0;
}
