/*
 * Builds CLI11 subcommands from chained declarations and hands back the runner of the one that was
 * given. CommandLine owns the CLI11 app, while a Command is a light handle with pointers to its
 * subcommand and to the one slot, chosen_, that all commands share. Bound targets are written
 * during parse(), so they must outlive the Command that declared them. The callback set by runs()
 * only copies its runner into the slot; the caller invokes it after parse() has returned -1.
 * exactlyOne, needs, excludes and required look options up by name, so these must be declared
 * first.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include "cli/number_options.h"

namespace quarvel::cli {

namespace {

// Runs a value check, turning its refusal into CLI11's, so that CLI11 reports
// it like any other usage error.
void checked(const std::function<void()>& check) {
    // The handlers in parse() know CLI11's exceptions only. Without this translation a refused
    // value would pass them by, instead of printing a message and giving status 2.
    try {
        check();
    } catch (const UsageError& e) {
        // The message names the option already.
        throw CLI::ValidationError(e.what());
    }
}

void need(CLI::Option* option, Need need) {
    if (need) {
        option->required();
    }
}

}  // namespace

Command& Command::text(const std::string& name, std::string& target, const std::string& help, Need n) {
    need(app_->add_option(name, target, help), n);
    return *this;
}

// The value is taken as text and converted by parseInt16, so that number_options.h and not CLI11
// decides what counts as a number. The lambda copies `name`, which may be a temporary, but refers
// to `target`, which has to last until the parse. type_name puts INT in the help, where the text
// type would otherwise show.
Command& Command::int16(const std::string& name, std::int16_t& target, const std::string& help, Need n) {
    auto* option = app_->add_option_function<std::string>(
        name, [&target, name](const std::string& v) { checked([&] { target = parseInt16(v, name); }); }, help);
    need(option->type_name("INT"), n);
    return *this;
}

Command& Command::int32(const std::string& name, std::int32_t& target, const std::string& help, Need n) {
    auto* option = app_->add_option_function<std::string>(
        name, [&target, name](const std::string& v) { checked([&] { target = parseInt32(v, name); }); }, help);
    need(option->type_name("INT"), n);
    return *this;
}

Command& Command::real(const std::string& name, float& target, const std::string& help, Need n) {
    auto* option = app_->add_option_function<std::string>(
        name, [&target, name](const std::string& v) { checked([&] { target = parseReal(v, name); }); }, help);
    need(option->type_name("REAL"), n);
    return *this;
}

Command& Command::custom(const std::string& name, std::function<void(const std::string&)> setter,
                         const std::string& help, const std::string& valueName) {
    app_->add_option_function<std::string>(
            name, [setter = std::move(setter)](const std::string& v) { checked([&] { setter(v); }); }, help)
        ->type_name(valueName);
    return *this;
}

Command& Command::repeated(const std::string& name, std::function<void(const std::string&)> setter,
                           const std::string& help, const std::string& valueName) {
    // CLI11 collects all occurrences and calls this once with the whole list.
    // allow_extra_args(false) limits each occurrence to one value; otherwise a vector option would
    // also take the arguments that follow it.
    app_->add_option_function<std::vector<std::string>>(
            name,
            [setter = std::move(setter)](const std::vector<std::string>& values) {
                checked([&] {
                    for (const std::string& v : values) {
                        setter(v);
                    }
                });
            },
            help)
        ->type_name(valueName)
        ->allow_extra_args(false);
    return *this;
}

Command& Command::flag(const std::string& name, bool& target, const std::string& help) {
    app_->add_flag(name, target, help);
    return *this;
}

// excludes() refuses both options together, and the callback refuses neither. CLI11 keeps one
// parse-complete callback per subcommand, so a second exactlyOne on the same command would replace
// the first one's check.
Command& Command::exactlyOne(const std::string& first, const std::string& second, bool& secondGiven) {
    CLI::Option* a = app_->get_option(first);
    CLI::Option* b = app_->get_option(second);
    a->excludes(b);
    app_->parse_complete_callback([a, b, first, second, &secondGiven] {
        if (a->count() == 0 && b->count() == 0) {
            throw CLI::RequiredError(first + " or " + second);
        }
        // The count is known only after the options are read, hence the callback. `secondGiven`
        // must still exist at that time.
        secondGiven = b->count() > 0;
    });
    return *this;
}

Command& Command::texts(const std::string& name, std::vector<std::string>& target, const std::string& help, Need n) {
    need(app_->add_option(name, target, help), n);
    return *this;
}

Command& Command::needs(const std::string& name, const std::string& other) {
    app_->get_option(name)->needs(app_->get_option(other));
    return *this;
}

Command& Command::required(const std::string& name) {
    app_->get_option(name)->required();
    return *this;
}

Command& Command::excludes(const std::string& name, const std::string& other) {
    app_->get_option(name)->excludes(app_->get_option(other));
    return *this;
}

Command& Command::exactlyOne(const std::string& first, const std::string& second) {
    CLI::Option* a = app_->get_option(first);
    CLI::Option* b = app_->get_option(second);
    a->excludes(b);
    app_->parse_complete_callback([a, b, first, second] {
        if (a->count() == 0 && b->count() == 0) {
            throw CLI::RequiredError(first + " or " + second);
        }
    });
    return *this;
}

void Command::runs(Runner run) {
    // The pointer is copied into the callback because the Command is often a temporary that is
    // gone before the parse. Storing the runner rather than calling it keeps the command's work
    // outside parse() and its handlers.
    app_->callback([run = std::move(run), chosen = chosen_] { *chosen = run; });
}

CommandLine::CommandLine(const std::string& description) : app_(std::make_unique<CLI::App>(description)) {
    // Exactly one subcommand is accepted; none at all is a usage error.
    app_->require_subcommand(1);
}

// Defined here because the header only declares CLI::App, and unique_ptr needs the complete type
// to delete it.
CommandLine::~CommandLine() = default;

Command CommandLine::add(const std::string& name, const std::string& description) {
    return Command(app_->add_subcommand(name, description), &chosen_);
}

int CommandLine::parse(int argc, char** argv) {
    try {
        // Both help exceptions derive from ParseError, so their handlers must stand before the
        // general one, or --help would end with status 2.
        app_->parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app_->exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app_->exit(e);
    } catch (const CLI::ParseError& e) {
        // exit() prints the message. Its own return value, which differs by kind of error, is
        // dropped in favour of a uniform 2.
        app_->exit(e);
        return 2;
    }
    return -1;
}

}  // namespace quarvel::cli
