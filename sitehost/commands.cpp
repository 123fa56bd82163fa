#include "commands.h"

#include <memory>
#include <optional>
#include <sstream>

#include "command_line.h"
#include "exit_status.h"
#include "json_writer.h"
#include "lookups.h"
#include "parse_command.h"
#include "process_setup.h"
#include "reports.h"

namespace arvendel::sitehost {

namespace {

// One run of a command past its command line: the plug-in, the fetcher, the
// outcome, and the failure that may have ended it.
class Run {
  public:
    Run(const Invocation& invocation, std::ostream& out, std::ostream& err, bool errIsTerminal)
        : invocation_(invocation), out_(out), err_(err), errIsTerminal_(errIsTerminal) {}

    int Execute();

  private:
    void Perform();
    void WriteJson(ExitStatus status);
    void PrintText();
    ExitStatus FoundStatus() const;

    const Invocation& invocation_;
    std::ostream& out_;
    std::ostream& err_;
    bool errIsTerminal_;
    std::unique_ptr<SitePlugin> plugin_;
    std::unique_ptr<SiteFetcher> fetcher_;
    LyricsOutcome lyrics_;
    CoversOutcome covers_;
    ImageOutcome image_;
    std::optional<ParseResult> parse_;
    std::optional<HostFailure> failure_;
};

int Run::Execute() {
    try {
        Perform();
    } catch (const HostFailure& failure) {
        failure_ = failure;
    }
    const ExitStatus status = failure_ ? failure_->status() : FoundStatus();
    if (invocation_.json) {
        WriteJson(status);
    } else {
        PrintText();
    }
    out_.flush();
    if (failure_) {
        err_ << "sitehost: " << failure_->what() << '\n';
    } else if (status == kExitNothing) {
        err_ << "sitehost: nothing found\n";
    }
    err_.flush();
    return status;
}

void Run::Perform() {
    const std::vector<std::string>& operands = invocation_.operands;
    plugin_ = std::make_unique<SitePlugin>(operands[0]);
    if (invocation_.command == Command::Info) {
        plugin_->RequireWhole();
        return;
    }
    if (invocation_.command == Command::Parse) {
        parse_ = RunParse(*plugin_, operands[1], operands[2],
                          std::vector<std::string>(operands.begin() + 3, operands.end()));
        return;
    }
    FetchOptions options;
    options.connectRoutes = invocation_.connectRoutes;
    options.verbose = invocation_.verbose;
    options.progress = errIsTerminal_;
    const PluginCalls calls(plugin_->host());
    switch (invocation_.command) {
        case Command::Lyrics: {
            const LyricsExports exports = plugin_->BindLyrics();
            fetcher_ = std::make_unique<SiteFetcher>(options, err_);
            LookUpLyrics(exports, calls, *fetcher_, operands[1], operands[2], invocation_.list,
                         lyrics_);
            break;
        }
        case Command::Covers:
        case Command::SearchCovers: {
            const CoverExports exports = plugin_->BindCovers();
            fetcher_ = std::make_unique<SiteFetcher>(options, err_);
            LookUpCovers(exports, calls, *fetcher_, invocation_.command == Command::SearchCovers,
                         operands[1], invocation_.pages, covers_);
            break;
        }
        case Command::Image: {
            const CoverExports exports = plugin_->BindCovers();
            fetcher_ = std::make_unique<SiteFetcher>(options, err_);
            LookUpImage(exports, calls, *fetcher_, operands[1], invocation_.output, image_);
            break;
        }
        default:
            break;
    }
}

ExitStatus Run::FoundStatus() const {
    switch (invocation_.command) {
        case Command::Lyrics:
            return lyrics_.found || !lyrics_.matches.empty() ? kExitFound : kExitNothing;
        case Command::Covers:
        case Command::SearchCovers:
            return covers_.covers.empty() ? kExitNothing : kExitFound;
        case Command::Image:
            return image_.found ? kExitFound : kExitNothing;
        case Command::Parse:
            return parse_ && parse_->found ? kExitFound : kExitNothing;
        default:
            return kExitFound;
    }
}

void Run::PrintText() {
    std::ostringstream text;
    if (plugin_ && invocation_.command == Command::Info) {
        PrintInfo(text, *plugin_);
    }
    switch (invocation_.command) {
        case Command::Lyrics:
            PrintLyrics(text, lyrics_);
            break;
        case Command::Covers:
        case Command::SearchCovers:
            PrintCovers(text, covers_);
            break;
        case Command::Image:
            PrintImage(text, image_);
            break;
        case Command::Parse:
            if (parse_) {
                PrintParseResult(text, *parse_);
            }
            break;
        default:
            break;
    }
    out_ << TerminalText(text.str());
}

void Run::WriteJson(ExitStatus status) {
    JsonWriter json(out_);
    json.BeginObject();
    json.Key("command");
    json.String(CommandWord(invocation_.command));
    WritePluginJson(json, plugin_.get(), invocation_.command == Command::Info);
    if (invocation_.command != Command::Info && invocation_.command != Command::Parse) {
        WriteRequestsJson(json, fetcher_ ? fetcher_->exchanges() : std::vector<Exchange>{});
    }
    switch (invocation_.command) {
        case Command::Lyrics:
            WriteLyricsJson(json, lyrics_);
            break;
        case Command::Covers:
        case Command::SearchCovers:
            WriteCoversJson(json, covers_);
            break;
        case Command::Image:
            WriteImageJson(json, image_);
            break;
        case Command::Parse:
            json.Key("export");
            json.String(invocation_.operands[1]);
            json.Key("outputs");
            if (parse_) {
                json.BeginObject();
                for (const auto& [name, value] : parse_->outputs) {
                    json.Key(name);
                    if (const bool* flag = std::get_if<bool>(&value)) {
                        json.Bool(*flag);
                    } else if (const std::int64_t* number = std::get_if<std::int64_t>(&value)) {
                        json.Number(*number);
                    } else {
                        json.String(std::get<std::string>(value));
                    }
                }
                json.EndObject();
            } else {
                json.Null();
            }
            break;
        default:
            break;
    }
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
    return Run(invocation, out, err, errIsTerminal).Execute();
}

}  // namespace arvendel::sitehost
