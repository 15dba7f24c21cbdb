// dump_diff: compares two state-dump files (JSON Lines) value by value.
//
//     dump_diff A.jsonl B.jsonl [--tolerance T] [--loose PATH T]...
//
// Every key, string, boolean, array length and line must match; numbers must be equal, or differ
// by at most T when a tolerance is given. An object whose "path" is PATH or lies under it
// (PATH/...) is held to that --loose tolerance instead (bodies resting on springs, say). Prints the
// first difference beyond the tolerance and the largest numeric difference seen. A "rotation" of
// four numbers is a unit quaternion, and q and -q are the same rotation: it is compared with the
// other's sign that brings them closer (two builds may turn a matrix into either). Exit status: 0
// the same (within T), 1 different, 2 bad use.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

bool IsQuaternion(const Json& value) {
    if (!value.is_array() || value.size() != 4) return false;
    for (const auto& component : value)
        if (!component.is_number()) return false;
    return true;
}

/// `b`, or `b` negated when that lies nearer to `a` (the same rotation either way).
Json NearerSign(const Json& a, const Json& b) {
    double same = 0.0, negated = 0.0;
    for (size_t i = 0; i < 4; ++i) {
        same = std::fmax(same, std::fabs(a[i].get<double>() - b[i].get<double>()));
        negated = std::fmax(negated, std::fabs(a[i].get<double>() + b[i].get<double>()));
    }
    if (same <= negated) return b;
    Json flipped = Json::array();
    for (const auto& component : b)
        flipped.push_back(-component.get<double>());
    return flipped;
}

struct Comparison {
    double tolerance = 0.0;
    /// Paths whose objects (and what lies under them) are held to a tolerance of their own.
    std::vector<std::pair<std::string, double>> loose;
    double largest = 0.0;
    std::string largestAt;
    std::string firstFault;

    void Fault(const std::string& where, const std::string& what) {
        if (firstFault.empty()) firstFault = where + ": " + what;
    }

    /// The tolerance for an object: its path's loose one, or the one in force.
    double ToleranceFor(const Json& object) const {
        if (!object.contains("path") || !object["path"].is_string()) return tolerance;
        const std::string path = object["path"].get<std::string>();
        for (const auto& [prefix, looser] : loose)
            if (path == prefix || path.rfind(prefix + "/", 0) == 0) return looser;
        return tolerance;
    }

    void Compare(const Json& a, const Json& b, const std::string& where) {
        if (a.is_number() && b.is_number()) {
            const double x = a.get<double>(), y = b.get<double>();
            const double difference = std::fabs(x - y);
            if (difference > largest) {
                largest = difference;
                largestAt = where;
            }
            if (!(difference <= tolerance)) Fault(where, a.dump() + " and " + b.dump());
            return;
        }
        if (a.type() != b.type()) return Fault(where, a.dump() + " and " + b.dump());
        if (a.is_object()) {
            // An object under a loose path holds everything in it to that path's tolerance.
            struct Restore {
                double& value;
                double kept;
                ~Restore() { value = kept; }
            } restore{tolerance, tolerance};
            tolerance = ToleranceFor(a);
            for (const auto& [key, value] : a.items()) {
                if (!b.contains(key)) return Fault(where, "'" + key + "' only in the first");
                if (key == "rotation" && IsQuaternion(value) && IsQuaternion(b.at(key))) {
                    Compare(value, NearerSign(value, b.at(key)), where + "." + key);
                    continue;
                }
                Compare(value, b.at(key), where + "." + key);
            }
            for (const auto& [key, value] : b.items()) {
                if (!a.contains(key)) return Fault(where, "'" + key + "' only in the second");
            }
        } else if (a.is_array()) {
            if (a.size() != b.size()) {
                return Fault(where, std::to_string(a.size()) + " and " + std::to_string(b.size()) +
                                        " entries");
            }
            for (size_t i = 0; i < a.size(); ++i)
                Compare(a[i], b[i], where + "[" + std::to_string(i) + "]");
        } else if (a != b) {
            Fault(where, a.dump() + " and " + b.dump());
        }
    }
};

std::vector<Json> ReadLines(const char* path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    std::vector<Json> lines;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty()) continue;
        try {
            lines.push_back(Json::parse(line));
        } catch (const Json::parse_error& error) {
            throw std::runtime_error(std::string(path) + ":" + std::to_string(number) + ": " +
                                     error.what());
        }
    }
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    Comparison comparison;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--tolerance" && i + 1 < argc) {
            comparison.tolerance = std::strtod(argv[++i], nullptr);
        } else if (arg == "--loose" && i + 2 < argc) {
            const std::string path = argv[++i];
            comparison.loose.emplace_back(path, std::strtod(argv[++i], nullptr));
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.size() != 2) {
        std::fprintf(stderr,
                     "usage: dump_diff A.jsonl B.jsonl [--tolerance T] [--loose PATH T]...\n");
        return 2;
    }
    try {
        const auto a = ReadLines(files[0]), b = ReadLines(files[1]);
        if (a.size() != b.size()) {
            comparison.Fault(
                "dumps", std::to_string(a.size()) + " and " + std::to_string(b.size()) + " lines");
        }
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            comparison.Compare(a[i], b[i], "line " + std::to_string(i + 1));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dump_diff: %s\n", error.what());
        return 2;
    }
    if (comparison.largest > 0.0) {
        std::printf("largest difference %g at %s\n", comparison.largest,
                    comparison.largestAt.c_str());
    }
    if (!comparison.firstFault.empty()) {
        std::printf("different: %s\n", comparison.firstFault.c_str());
        return 1;
    }
    std::printf("same%s\n", comparison.tolerance > 0.0 ? " within the tolerance" : "");
    return 0;
}
