#include "command_line_texts.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "language.h"

namespace couteau {

namespace {

// The text with its first line, the heading CLI11 wrote, replaced by the translated one.
std::string retitled(std::string text, std::string_view written, const std::string& heading) {
  if (text.starts_with(written)) {
    text.replace(0, written.size(), heading);
  }
  return text;
}

// The heading of a group of the help, as CLI11 names it.
std::string groupHeading(const std::string& group) {
  if (group == "Options") {
    // TRANSLATORS: a heading of --help, over the options.
    return translated("Options:");
  }
  if (group == "Positionals") {
    // TRANSLATORS: a heading of --help, over the arguments that are not options (FILE...).
    return translated("Positionals:");
  }
  if (group == "Subcommands") {
    // TRANSLATORS: a heading of --help, over the commands (add, analyse...).
    return translated("Subcommands:");
  }
  return group + ":";
}

class HelpFormatter : public CLI::Formatter {
 public:
  HelpFormatter() {
    // TRANSLATORS: in the line "Usage: couteau [OPTIONS] [SUBCOMMAND]" of --help.
    label("OPTIONS", translated("OPTIONS"));
    label("SUBCOMMAND", translated("SUBCOMMAND"));
    label("SUBCOMMANDS", translated("SUBCOMMANDS"));
    // TRANSLATORS: in --help, after an argument that must be given ("FILE ... REQUIRED").
    label("REQUIRED", translated("REQUIRED"));
    // TRANSLATORS: in --help, the kinds of value an option takes ("--name TEXT").
    label("TEXT", translated("TEXT"));
    label("INT", translated("INT"));
    label("UINT", translated("UINT"));
    label("FLOAT", translated("FLOAT"));
  }

  std::string make_option_name(const CLI::Option* option, bool positional) const override {
    std::string name;
    for (const char c : CLI::Formatter::make_option_name(option, positional)) {
      name += c;
      if (c == ',') {
        name += ' ';
      }
    }
    return name;
  }

  std::string make_usage(const CLI::App* app, std::string name) const override {
    // TRANSLATORS: the start of the line "Usage: couteau [OPTIONS] [SUBCOMMAND]" of --help.
    return retitled(CLI::Formatter::make_usage(app, std::move(name)),
                    "Usage:", translated("Usage:"));
  }

  std::string make_group(std::string group,
                         bool positional,
                         std::vector<const CLI::Option*> options) const override {
    const std::string written = "\n" + group + ":";
    const std::string heading = "\n" + groupHeading(group);
    return retitled(CLI::Formatter::make_group(std::move(group), positional, std::move(options)),
                    written, heading);
  }

  std::string make_subcommands(const CLI::App* app, CLI::AppFormatMode mode) const override {
    return retitled(CLI::Formatter::make_subcommands(app, mode),
                    "\nSubcommands:", "\n" + groupHeading("Subcommands"));
  }
};

// The values of the text written in the form, where each "{name}" stands for a value of one
// word: a value runs up to the form's next text, or to the end; none when the text is not of
// the form.
std::optional<std::vector<std::string>> valuesIn(std::string_view text, std::string_view form) {
  std::vector<std::string> values;
  for (;;) {
    const std::size_t open = form.find('{');
    const std::string_view fixed = form.substr(0, open);
    if (!text.starts_with(fixed)) {
      return std::nullopt;
    }
    text.remove_prefix(fixed.size());
    if (open == std::string_view::npos) {
      return text.empty() ? std::optional(values) : std::nullopt;
    }
    form.remove_prefix(form.find('}', open) + 1);
    const std::size_t nextOpen = form.find('{');
    const std::string_view next = form.substr(0, nextOpen);
    // The form's last text ends the message: a value may hold it, as an option's name holds
    // a colon.
    const std::size_t end = next.empty()                         ? text.size()
                            : nextOpen != std::string_view::npos ? text.find(next)
                            : text.ends_with(next)               ? text.size() - next.size()
                                                                 : std::string_view::npos;
    // Every value of the forms is one word: an option, a count, a value's name.
    if (end == std::string_view::npos || end == 0 ||
        text.substr(0, end).find(' ') != std::string_view::npos) {
      return std::nullopt;
    }
    values.emplace_back(text.substr(0, end));
    text.remove_prefix(end);
  }
}

std::uint64_t countOf(const std::string& text) {
  std::uint64_t count = 0;
  std::from_chars(text.data(), text.data() + text.size(), count);
  return count;
}

// A form of CLI11's messages: the error it comes with (CLI11's name of it), its text as CLI11
// writes it, and the message in the texts' language from its values, in their order.
struct ErrorForm {
  std::string_view error;
  std::string_view written;
  std::string (*message)(const std::vector<std::string>& values);
};

const ErrorForm kErrorForms[] = {
    {"RequiredError", "{option} is required",
     [](const std::vector<std::string>& v) {
       // TRANSLATORS: an option, or an argument as the help names it (FILE), left out.
       return translated("{option} is required", {{"option", v[0]}});
     }},
    {"ArgumentMismatch", "{option}: {count} required {type} missing",
     [](const std::vector<std::string>& v) {
       // TRANSLATORS: an option given without its value; {type} is the value as the help
       // names it (FILE, DIR, N).
       return translatedCount("{option}: {count} required {type} missing",
                              "{option}: {count} required {type} missing", countOf(v[1]),
                              {{"option", v[0]}, {"type", v[2]}});
     }},
    {"ArgumentMismatch", "{option} was given a disallowed flag override",
     [](const std::vector<std::string>& v) {
       // TRANSLATORS: an option that takes no value given one (--window=yes); {option} is
       // its name without its dashes (window).
       return translated("{option} was given a disallowed flag override", {{"option", v[0]}});
     }},
};

}  // namespace

std::shared_ptr<CLI::Formatter> helpFormatter() {
  return std::make_shared<HelpFormatter>();
}

std::string parseErrorMessage(const CLI::ParseError& error) {
  const std::string text = error.what();
  for (const ErrorForm& form : kErrorForms) {
    if (error.get_name() == form.error) {
      if (const auto values = valuesIn(text, form.written)) {
        return form.message(*values);
      }
    }
  }
  return text;
}

}  // namespace couteau
