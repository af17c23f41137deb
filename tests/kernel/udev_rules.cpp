#include "udev_rules.h"

#include <fnmatch.h>

#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

namespace halvenmark::testing {

namespace {

namespace fs = std::filesystem;

struct entry {
    std::string key, attribute, op, value;
};
using rule = std::vector<entry>;

[[noreturn]] void refuse(const std::string& what) {
    throw std::runtime_error("udev rules: the rig does not follow " + what);
}

std::string without_trailing_space(std::string text) {
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    return text;
}

bool is_assignment(const entry& e) { return e.key == "TAG" || e.key == "RUN"; }
bool is_parent_key(const entry& e) { return e.key == "ATTRS"; }

// The entry, when it is one the rig follows as udevd would.
entry understood(entry e) {
    static const std::set<std::string> matched = {"ACTION", "SUBSYSTEM", "ENV", "ATTR", "ATTRS"};
    const bool is_match = matched.contains(e.key) && (e.op == "==" || e.op == "!=");
    const bool is_plain_assignment = is_assignment(e) && e.attribute.empty() && (e.op == "=" || e.op == "+=");
    if (!is_match && !is_plain_assignment)
        refuse(e.key + (e.attribute.empty() ? "" : "{" + e.attribute + "}") + e.op);
    return e;
}

// One rule per line, a backslash at the end joining the next; `#` starts a comment line.
std::vector<rule> read_rules(const fs::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("udev rules: cannot read " + file.string());
    static const std::regex one_entry(
        R"entry(\s*([A-Z]+)(\{([^}]*)\})?\s*(==|!=|\+=|-=|:=|=)\s*"((?:[^"\\]|\\.)*)"\s*,?)entry");
    std::vector<rule> rules;
    std::string line, joined;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\\') {
            joined += line.substr(0, line.size() - 1);
            continue;
        }
        joined += line;
        const std::string text = without_trailing_space(joined);
        joined.clear();
        const size_t start = text.find_first_not_of(" \t");
        if (start == std::string::npos || text[start] == '#') continue;
        rule r;
        std::smatch m;
        for (auto at = text.cbegin() + static_cast<std::ptrdiff_t>(start); at != text.cend();
             at = m[0].second) {
            if (!std::regex_search(at, text.cend(), m, one_entry, std::regex_constants::match_continuous))
                refuse("the line " + text);
            r.push_back(understood({m[1], m[3], m[4], m[5]}));
        }
        rules.push_back(std::move(r));
    }
    return rules;
}

std::optional<std::string> attribute_of(const fs::path& device, const std::string& name) {
    std::ifstream in(device / name);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return without_trailing_space(text.str());
}

std::string subsystem_of(const fs::path& device) {
    std::error_code failed;
    return fs::read_symlink(device / "subsystem", failed).filename().string();
}

std::map<std::string, std::string> properties_of(const fs::path& device, const std::string& action) {
    std::map<std::string, std::string> properties;
    std::ifstream uevent(device / "uevent");
    std::string line;
    while (std::getline(uevent, line))
        if (const size_t equals = line.find('='); equals != std::string::npos)
            properties[line.substr(0, equals)] = line.substr(equals + 1);
    // udevd's names: the node's full path, the device's path below /sys.
    if (properties.contains("DEVNAME")) properties["DEVNAME"] = "/dev/" + properties["DEVNAME"];
    properties["DEVPATH"] = "/" + fs::relative(fs::canonical(device), "/sys").string();
    properties["SUBSYSTEM"] = subsystem_of(device);
    properties["ACTION"] = action;
    return properties;
}

// udevd's patterns: shell globs, alternatives separated by `|`.
bool matches(const std::string& value, const std::string& patterns) {
    std::stringstream alternatives(patterns);
    std::string pattern;
    while (std::getline(alternatives, pattern, '|'))
        if (fnmatch(pattern.c_str(), value.c_str(), 0) == 0) return true;
    return false;
}

bool holds(const entry& e, const std::string& value) { return matches(value, e.value) == (e.op == "=="); }

// The device's own keys; the parent keys are looked at together, on one device up the tree.
bool holds_on_device(const entry& e, const fs::path& device,
                     const std::map<std::string, std::string>& properties) {
    if (e.key == "ACTION" || e.key == "SUBSYSTEM") return holds(e, properties.at(e.key));
    if (e.key == "ENV") return holds(e, properties.contains(e.attribute) ? properties.at(e.attribute) : "");
    return holds(e, attribute_of(device, e.attribute).value_or(""));  // ATTR
}

bool parent_keys_hold(const rule& r, const fs::path& device) {
    const bool any = std::any_of(r.begin(), r.end(), is_parent_key);
    for (fs::path at = fs::canonical(device); any && at != "/sys/devices" && at.has_relative_path();
         at = at.parent_path()) {
        if (std::all_of(r.begin(), r.end(), [&](const entry& e) {
                return !is_parent_key(e) || holds(e, attribute_of(at, e.attribute).value_or(""));
            }))
            return true;
    }
    return !any;
}

// The substitutions a RUN program may use: the node, the kernel's name.
std::string substituted(const std::string& text, const fs::path& device,
                        const std::map<std::string, std::string>& properties) {
    static const std::regex format(R"(\$devnode|\$kernel|\$\$|%N|%k|%%|[$%].?)");
    std::string out;
    auto at = text.cbegin();
    for (std::sregex_iterator m(text.begin(), text.end(), format), end; m != end; ++m) {
        out.append(at, (*m)[0].first);
        at = (*m)[0].second;
        const std::string what = m->str();
        if (what == "$devnode" || what == "%N")
            out += properties.at("DEVNAME");
        else if (what == "$kernel" || what == "%k")
            out += fs::canonical(device).filename().string();
        else if (what == "$$" || what == "%%")
            out += what[0];
        else
            refuse("the substitution " + what);
    }
    return out.append(at, text.cend());
}

void assign(const entry& e, udev_outcome& outcome, const std::string& value) {
    if (e.key == "TAG") {
        if (e.op == "=") outcome.tags.clear();
        outcome.tags.insert(value);
    } else {
        if (e.op == "=") outcome.run.clear();
        outcome.run.push_back(value);
    }
}

}  // namespace

udev_outcome apply_udev_rules(const fs::path& rules, const fs::path& device, const std::string& action) {
    const auto properties = properties_of(device, action);
    udev_outcome outcome;
    for (const rule& r : read_rules(rules)) {
        const bool applies =
            parent_keys_hold(r, device) && std::all_of(r.begin(), r.end(), [&](const entry& e) {
                return is_assignment(e) || is_parent_key(e) || holds_on_device(e, device, properties);
            });
        if (!applies) continue;
        for (const entry& e : r)
            if (is_assignment(e)) assign(e, outcome, substituted(e.value, device, properties));
    }
    return outcome;
}

std::vector<std::string> udev_environment(const fs::path& device, const std::string& action) {
    std::vector<std::string> environment;
    for (const auto& [name, value] : properties_of(device, action)) environment.push_back(name + "=" + value);
    return environment;
}

std::vector<std::string> udev_arguments(const std::string& run) {
    if (run.find_first_of("\"'\\") != std::string::npos) refuse("quoting in " + run);
    std::stringstream words(run);
    std::vector<std::string> arguments;
    for (std::string word; words >> word;) arguments.push_back(word);
    return arguments;
}

}  // namespace halvenmark::testing
