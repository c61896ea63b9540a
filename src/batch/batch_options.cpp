// SPDX-License-Identifier: MIT
#include "batch/batch_options.h"

#include <charconv>

#include "kav/types.h"

namespace kav::batch {
namespace {

// One option that takes a value, as written on the command line.
struct ValueOption {
  std::string_view name;  // the option without its value
  std::string_view value;
  bool has_value = false;
};

bool parse_count(std::string_view text, int highest, int& count) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc{} || stop != end || value < 1 || value > highest) return false;
  count = value;
  return true;
}

bool parse_format(std::string_view text, TableFormat& format) {
  if (text == "tsv") {
    format = TableFormat::tsv;
  } else if (text == "csv") {
    format = TableFormat::csv;
  } else if (text == "jsonl") {
    format = TableFormat::jsonl;
  } else {
    return false;
  }
  return true;
}

class Parser {
 public:
  explicit Parser(const std::vector<std::string_view>& arguments) : arguments_(arguments) {}

  BatchOptions parse() {
    for (const std::string_view argument : arguments_) {
      if (argument == "-h" || argument == "--help") return action(BatchOptions::Action::help);
      if (argument == "--version") return action(BatchOptions::Action::version);
      if (argument == "--") break;
    }
    bool options_ended = false;
    for (next_ = 0; next_ < arguments_.size() && !failed();) {
      const std::string_view argument = arguments_[next_++];
      if (options_ended || argument == "-" || argument.empty() || argument.front() != '-') {
        add_name(argument);
      } else if (argument == "--") {
        options_ended = true;
      } else {
        option(argument);
      }
    }
    if (failed()) return options_;
    if (options_.sources.empty()) return usage_error("no series given");
    if (reports_given_ && !options_.write_reports) {
      return usage_error("--reports and --no-reports exclude each other");
    }
    return options_;
  }

 private:
  bool failed() const { return options_.action == BatchOptions::Action::usage_error; }

  BatchOptions action(BatchOptions::Action chosen) {
    options_.action = chosen;
    return options_;
  }

  BatchOptions usage_error(std::string message) {
    options_.action = BatchOptions::Action::usage_error;
    options_.usage_message = std::move(message);
    return options_;
  }

  void add_name(std::string_view argument) {
    if (argument == "-") {
      options_.sources.push_back({NameSource::Kind::list_stdin, {}});
    } else {
      options_.sources.push_back({NameSource::Kind::name, std::string(argument)});
    }
  }

  // Splits "--name=value" and "-jN"; takes the next argument as the value
  // when the option needs one and none is attached.
  bool take_value(ValueOption& option) {
    if (option.has_value) return true;
    if (next_ == arguments_.size()) {
      usage_error("option " + std::string(option.name) + " needs a value");
      return false;
    }
    option.value = arguments_[next_++];
    option.has_value = true;
    return true;
  }

  void option(std::string_view argument) {
    ValueOption parsed{argument, {}, false};
    if (argument.starts_with("--")) {
      if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
        parsed = {argument.substr(0, equals), argument.substr(equals + 1), true};
      }
    } else if (argument.size() > 2) {
      parsed = {argument.substr(0, 2), argument.substr(2), true};
    }
    const std::string_view name = parsed.name;
    if (name == "-q" || name == "--quiet" || name == "--no-reports") {
      if (parsed.has_value) {
        usage_error("option " + std::string(name) + " takes no value");
      } else if (name == "--no-reports") {
        options_.write_reports = false;
      } else {
        options_.quiet = true;
      }
    } else if (name == "--format") {
      if (take_value(parsed) && !parse_format(parsed.value, options_.format)) {
        usage_error("unknown table format '" + std::string(parsed.value) + "' (tsv, csv or jsonl)");
      }
    } else if (name == "-j" || name == "--jobs") {
      if (take_value(parsed) && !parse_count(parsed.value, MAX_JOBS, options_.jobs)) {
        usage_error("--jobs needs a whole number from 1 to " + std::to_string(MAX_JOBS) + ", not '" +
                    std::string(parsed.value) + "'");
      }
    } else if (name == "--bootstrap") {
      if (take_value(parsed) && !parse_count(parsed.value, BOOTSTRAP_REPLICATES_MAX, options_.bootstrap)) {
        usage_error("--bootstrap needs a whole number from 1 to " + std::to_string(BOOTSTRAP_REPLICATES_MAX) +
                    ", not '" + std::string(parsed.value) + "'");
      }
    } else if (name == "--reports") {
      if (take_value(parsed)) {
        if (parsed.value.empty()) {
          usage_error("--reports needs a folder name");
        } else {
          options_.reports_directory = parsed.value;
          reports_given_ = true;
        }
      }
    } else if (name == "--files-from") {
      if (take_value(parsed)) {
        if (parsed.value == "-") {
          options_.sources.push_back({NameSource::Kind::list_stdin, {}});
        } else if (parsed.value.empty()) {
          usage_error("--files-from needs a file name");
        } else {
          options_.sources.push_back({NameSource::Kind::list_file, std::string(parsed.value)});
        }
      }
    } else {
      usage_error("unknown option '" + std::string(argument) + "'");
    }
  }

  const std::vector<std::string_view>& arguments_;
  std::size_t next_ = 0;
  BatchOptions options_;
  bool reports_given_ = false;
};

}  // namespace

BatchOptions parse_batch_options(const std::vector<std::string_view>& arguments) {
  return Parser(arguments).parse();
}

}  // namespace kav::batch
