/*
 * Turns the arguments after the program's name into one CommandLine; a fault is not printed here
 * but handed back in error and offending. ParseCommandLine() walks the arguments once from left to
 * right and stops at the first fault. The program's own options are matched first; what is left
 * goes through qtName() and the two tables, so that Qt's options are stepped over together with
 * their values. The values of --after and --at become Fields in duration() and timeOfDay(), which
 * share colonParts() for the forms with colons and withinFields() for the limits.
 */
#include "app/CommandLine.h"

#include <array>
#include <optional>

namespace {

// Qt's options that take a value as the next argument (or after "="), and those that take none;
// each also with two dashes.
constexpr std::array<std::string_view, 17> QtOptionsWithValue{"platform",
                                                              "platformpluginpath",
                                                              "platformtheme",
                                                              "plugin",
                                                              "qwindowgeometry",
                                                              "geometry",
                                                              "qwindowicon",
                                                              "qwindowtitle",
                                                              "title",
                                                              "session",
                                                              "display",
                                                              "name",
                                                              "visual",
                                                              "ncols",
                                                              "style",
                                                              "stylesheet",
                                                              "qmljsdebugger"};
constexpr std::array<std::string_view, 6> QtOptionsAlone{
    "reverse", "widgetcount", "sync", "nograb", "dograb", "cmap"};

// The option's name without its dashes and without "=value"; nothing for a non-option.
std::optional<std::string_view> qtName(std::string_view argument)
{
    // A lone "-" gives nothing, so the caller reports it as an unexpected argument; "--" gives an
    // empty name, which is in neither table, and ends as an unknown option.
    if (argument.size() < 2 || argument[0] != '-')
        return std::nullopt;
    argument.remove_prefix(argument[1] == '-' ? 2 : 1);
    // Without "=" find() gives npos and substr() takes the rest: "-platform" and "--platform=xcb"
    // both give "platform".
    return argument.substr(0, argument.find('='));
}

template<std::size_t N>
bool among(const std::array<std::string_view, N> &names, std::string_view name)
{
    for (std::string_view n : names) {
        if (n == name)
            return true;
    }
    return false;
}

// A run of decimal digits, at most five, as a number.
std::optional<unsigned> number(std::string_view digits)
{
    // Five digits keep the sums small: the longest input of duration(), 99999h99999m99999s, is
    // 99999 * 3661 = 366096339 seconds, which fits in 32 bits. An empty first part, as in ":30",
    // is refused here too.
    if (digits.empty() || digits.size() > 5)
        return std::nullopt;
    unsigned value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

// The numbers stay unsigned until withinFields() has passed them: 99999h gives 99999 hours, which
// a std::uint16_t cannot hold.
struct Fields
{
    unsigned hours = 0;
    unsigned minutes = 0;
    unsigned seconds = 0;
};

// "A:B" or "A:B:C" as its numbers; two-digit parts after the first.
std::optional<std::vector<unsigned>> colonParts(std::string_view text)
{
    std::vector<unsigned> parts;
    std::size_t at = 0;
    for (;;) {
        const std::size_t colon = text.find(':', at);
        // For the last part colon is npos, and substr() cuts the too large length at the end of
        // the text. A trailing colon, as in "1:30:", leaves an empty part, which the length test
        // refuses.
        const std::string_view part = text.substr(at, colon - at);
        if (!parts.empty() && part.size() != 2)
            return std::nullopt;
        const std::optional<unsigned> n = number(part);
        if (!n)
            return std::nullopt;
        parts.push_back(*n);
        if (colon == std::string_view::npos)
            break;
        at = colon + 1;
    }
    // The callers index the first two parts without a test of their own, so fewer must not get
    // through. A single part, as in "730", can come from timeOfDay() alone: duration() calls this
    // once it has seen a colon.
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    return parts;
}

bool withinFields(const Fields &f)
{
    return f.hours <= 23 && f.minutes <= 59 && f.seconds <= 59;
}

// H:MM:SS, MM:SS, or numbers with units h, m and s in that order (90s, 25m, 1h30m): the fields
// as the window takes them, none beyond its limits, not all zero.
std::optional<Fields> duration(std::string_view text)
{
    Fields f;
    if (text.find(':') != std::string_view::npos) {
        const std::optional<std::vector<unsigned>> parts = colonParts(text);
        if (!parts)
            return std::nullopt;
        // Two parts are minutes and seconds here but hours and minutes in timeOfDay(): "1:30" is
        // 90 seconds for --after and half past one for --at.
        if (parts->size() == 3)
            f = {(*parts)[0], (*parts)[1], (*parts)[2]};
        else
            f = {0, (*parts)[0], (*parts)[1]};
    } else {
        // Each unit once, larger units first; the total then fills the fields.
        struct Unit
        {
            char letter;
            unsigned long seconds;
        };
        // The order matters: the search below relies on larger units standing first.
        static constexpr std::array<Unit, 3> Units{{{'h', 3600}, {'m', 60}, {'s', 1}}};
        unsigned long total = 0;
        std::size_t allowed = 0; // the first unit that may still come
        std::size_t at = 0;
        if (text.empty())
            return std::nullopt;
        while (at < text.size()) {
            std::size_t end = at;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9')
                ++end;
            // Each unit needs digits before it and digits need a unit after them: "m" and "90" are
            // both refused.
            const std::optional<unsigned> n = number(text.substr(at, end - at));
            if (!n || end == text.size())
                return std::nullopt;
            // Starting at allowed is what refuses repeated and misplaced units: in "30m1h" the m
            // moves allowed to 2, and the h is then looked for from s onwards and not found.
            std::size_t unit = allowed;
            while (unit < Units.size() && Units[unit].letter != text[end])
                ++unit;
            if (unit == Units.size())
                return std::nullopt;
            total += *n * Units[unit].seconds;
            allowed = unit + 1;
            at = end + 1;
        }
        // 90s becomes 0:01:30, and 1h30m, 5400 seconds, becomes 1:30:00. A number with a unit may
        // therefore exceed 59, while "90:00" keeps its 90 minutes and fails the check below, as
        // does 24h with its 24 hours.
        f = {static_cast<unsigned>(total / 3600),
             static_cast<unsigned>(total / 60 % 60),
             static_cast<unsigned>(total % 60)};
    }
    if (!withinFields(f) || (f.hours == 0 && f.minutes == 0 && f.seconds == 0))
        return std::nullopt;
    return f;
}

// H:MM or H:MM:SS, 24-hour.
std::optional<Fields> timeOfDay(std::string_view text)
{
    const std::optional<std::vector<unsigned>> parts = colonParts(text);
    if (!parts)
        return std::nullopt;
    // Seconds left out count as 0. Unlike in duration(), all zeros pass: 0:00 is midnight.
    const Fields f{(*parts)[0], (*parts)[1], parts->size() == 3 ? (*parts)[2] : 0};
    if (!withinFields(f))
        return std::nullopt;
    return f;
}

} // namespace

// After a fault the result may still hold what earlier options set, so a caller must test error
// before it looks at action.
CommandLine ParseCommandLine(const std::vector<std::string_view> &arguments)
{
    CommandLine c;
    bool chosen = false;
    const auto fail = [&c](CommandLine::Error error, std::string_view argument) {
        c.error = error;
        c.offending = std::string(argument);
        return c;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view a = arguments[i];
        // The option's value after "=", or else the next argument.
        const std::size_t equals = a.find('=');
        const std::string_view name = a.substr(0, equals);
        // May move i past the next argument, so it is to be called once for an option. That
        // argument is taken whatever it looks like: in "--after --reset" the value is "--reset",
        // which then fails as a duration.
        const auto value = [&]() -> std::optional<std::string_view> {
            if (equals != std::string_view::npos)
                return a.substr(equals + 1);
            if (i + 1 < arguments.size())
                return arguments[++i];
            return std::nullopt;
        };

        CommandLine::Action action = CommandLine::Action::Run;
        if (name == "--help" || name == "-h") {
            action = CommandLine::Action::Help;
        } else if (name == "--version") {
            action = CommandLine::Action::Version;
        } else if (name == "--open-folder") {
            action = CommandLine::Action::OpenFolder;
        } else if (name == "--reset") {
            action = CommandLine::Action::Reset;
        } else if (name == "--quit") {
            action = CommandLine::Action::Quit;
        } else if (name == "--status") {
            action = CommandLine::Action::Status;
            // The format is accepted only after "=": in "--status json" the second word is left
            // for the next round, which refuses it as an unexpected argument.
            if (equals != std::string_view::npos) {
                if (a.substr(equals + 1) != "json")
                    return fail(CommandLine::Error::UnknownOption, a);
                c.json = true;
            }
        } else if (name == "--after" || name == "--at") {
            const bool after = name == "--after";
            action = after ? CommandLine::Action::After : CommandLine::Action::At;
            const std::optional<std::string_view> v = value();
            if (!v)
                return fail(CommandLine::Error::MissingValue, a);
            const std::optional<Fields> f = after ? duration(*v) : timeOfDay(*v);
            if (!f)
                return fail(after ? CommandLine::Error::BadDuration : CommandLine::Error::BadTime,
                            *v);
            // withinFields() has limited the numbers to 23 and 59, so the narrowing loses nothing.
            c.hours = static_cast<std::uint16_t>(f->hours);
            c.minutes = static_cast<std::uint16_t>(f->minutes);
            c.seconds = static_cast<std::uint16_t>(f->seconds);
        } else if (const std::optional<std::string_view> qt = qtName(a)) {
            // The value must be consumed with its option: in "-title --reset" the second argument
            // is a title, not a command. A value missing at the end is no fault here and leaves
            // given empty.
            if (among(QtOptionsWithValue, *qt)) {
                std::string_view given;
                if (equals != std::string_view::npos)
                    given = a.substr(equals + 1);
                else if (i + 1 < arguments.size())
                    given = arguments[++i];
                // main.cpp needs the platform before the application object exists, to decide
                // whether an X display is required. Given twice, the last one stands.
                if (*qt == "platform")
                    c.platform = std::string(given);
                // Skips the check for a second action, so Qt's options combine with any of the
                // program's own.
                continue;
            }
            if (among(QtOptionsAlone, *qt) && equals == std::string_view::npos)
                continue;
            return fail(CommandLine::Error::UnknownOption, a);
        } else {
            return fail(CommandLine::Error::UnexpectedArgument, a);
        }
        // The three actions named here have dealt with their "=" above. For the others a value
        // makes the option unknown, as in "--reset=1".
        if (equals != std::string_view::npos && action != CommandLine::Action::After
            && action != CommandLine::Action::At && action != CommandLine::Action::Status)
            return fail(CommandLine::Error::UnknownOption, a);
        // The same option twice also counts as two actions: "--reset --reset" fails.
        if (chosen)
            return fail(CommandLine::Error::TwoActions, a);
        chosen = true;
        c.action = action;
    }
    return c;
}
