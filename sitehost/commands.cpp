/*
 * Carries one invocation from its argument strings to an exit status. A bad command line or a call
 * for help is answered before any plug-in is loaded. Every other command runs through its table
 * entry, and a HostFailure is kept rather than passed on, so that what was gathered up to then is
 * still printed.
 */
#include "commands.h"

#include <memory>
#include <optional>
#include <sstream>

#include "command_line.h"
#include "command_table.h"
#include "exit_status.h"
#include "json_writer.h"
#include "process_setup.h"
#include "reports.h"

namespace arvendel::sitehost {

namespace {

// One run of a command past its command line, by the command's entry: the
// plug-in, the outcome, and the failure that may have ended it.
class Run {
  public:
    Run(const CommandEntry& entry, const Invocation& invocation, std::ostream& out,
        std::ostream& err, bool errIsTerminal)
        : entry_(entry), state_(invocation, err, errIsTerminal), out_(out), err_(err) {}

    int Execute();

  private:
    void WriteJson(ExitStatus status);

    const CommandEntry& entry_;
    CommandRun state_;
    std::ostream& out_;
    std::ostream& err_;
    std::optional<HostFailure> failure_;
};

int Run::Execute() {
    try {
        // Loading and running share one try block: a failed load skips the run function, which
        // would dereference a null plug-in.
        state_.plugin = std::make_unique<SitePlugin>(state_.invocation.operands[0]);
        entry_.run(state_);
    } catch (const HostFailure& failure) {
        failure_ = failure;
    }
    // The entry is asked for its verdict only when nothing failed; a failure's own status wins
    // over partial results.
    const ExitStatus status =
        failure_ ? failure_->status() : (entry_.found(state_) ? kExitFound : kExitNothing);
    if (state_.invocation.json) {
        WriteJson(status);
    } else {
        std::ostringstream text;
        entry_.printText(state_, text);
        out_ << TerminalText(text.str());
    }
    // Flushed before the message is written, so that the result comes first where both streams
    // share a terminal.
    out_.flush();
    if (failure_) {
        err_ << "sitehost: " << failure_->what() << '\n';
    } else if (status == kExitNothing) {
        err_ << "sitehost: nothing found\n";
    }
    err_.flush();
    return status;
}

void Run::WriteJson(ExitStatus status) {
    JsonWriter json(out_);
    json.BeginObject();
    json.Key("command");
    json.String(entry_.word);
    WritePluginJson(json, state_.plugin.get(), entry_.command == Command::Info);
    if (entry_.fetches) {
        // Without a fetcher the run ended before its first request; the member is still written,
        // as an empty list.
        WriteRequestsJson(json,
                          state_.fetcher ? state_.fetcher->exchanges() : std::vector<Exchange>{});
    }
    entry_.writeJson(state_, json);
    json.Key("exitStatus");
    json.Number(status);
    json.Key("error");
    if (failure_) {
        json.String(failure_->what());
    } else {
        json.Null();
    }
    json.EndObject();
    json.Finish();
}

}  // namespace

int RunSiteHost(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                bool errIsTerminal) {
    Invocation invocation;
    try {
        invocation = ParseCommandLine(arguments);
    } catch (const HostFailure& failure) {
        err << "sitehost: " << failure.what() << '\n';
        return failure.status();
    }
    if (invocation.command == Command::Help) {
        out << HelpText();
        return kExitFound;
    }
    // Help, the one command without an entry, has returned above, so the pointer is not null here.
    return Run(*EntryOf(invocation.command), invocation, out, err, errIsTerminal).Execute();
}

}  // namespace arvendel::sitehost
