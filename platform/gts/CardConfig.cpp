// Reading the simulated card's configuration files (format in CardConfig.h).
#include "platform/gts/CardConfig.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <tuple>
#include <vector>

#include "platform/gts/Controller.h"

namespace ruviri::gts::detail {
namespace {

// Everything from the first '#' on is cut, even inside a word: "scale 1 5#x" gives scale, 1 and 5.
// Without a '#', find returns npos and substr takes the whole line. A blank or comment line gives
// an empty list, which callers use to skip it.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line.substr(0, line.find('#')));
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The whole word must be a number, so "1.5mm" gives nullopt. from_chars ignores the locale, so the
// decimal separator is a point on every machine; it also refuses a leading '+'.
std::optional<double> Number(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || rest != end)
        return std::nullopt;
    return value;
}

// Decimal digits with an optional minus. "10.0" stops at the point and is refused, and a value too
// large for long comes back as an error, not wrapped.
std::optional<long> Integer(const std::string& text) {
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || rest != end)
        return std::nullopt;
    return value;
}

// The general bank comes first and the extended modules follow, so "ext0" becomes 1 and "ext3"
// becomes 4, in the order described at kBanks.
std::optional<InputBank> InputBankOf(const std::string& word) {
    if (word == "di")
        return InputBank::General;
    if (word.size() == 4 && word.starts_with("ext") && word[3] >= '0' && word[3] <= '3')
        return static_cast<InputBank>(1 + word[3] - '0');
    return std::nullopt;
}

// Numbered like the input banks. LoadConfigFile hands the number to PhysicalOutputs as the bank
// index.
std::optional<OutputBank> OutputBankOf(const std::string& word) {
    if (word == "do")
        return OutputBank::General;
    if (word.size() == 4 && word.starts_with("ext") && word[3] >= '0' && word[3] <= '3')
        return static_cast<OutputBank>(1 + word[3] - '0');
    return std::nullopt;
}

// Opens a path as given, or with Windows separators turned into '/'.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path);
    if (!in) {
        // Tried only after the path as given has failed, so a file whose name really contains a
        // backslash is still found. A successful open also clears the stream's failure state,
        // which the reading below depends on.
        std::string slashed = path;
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        in.open(slashed);
        if (!in)
            return false;
    }
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank and comment lines are kept, so that index + 1 is the line number named in the
        // error messages.
        lines.push_back(line);
    }
    return true;
}

// Index of the first line that is neither blank nor a comment, lines.size() when none.
std::size_t FirstStatement(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!Words(lines[i]).empty())
            return i;
    return lines.size();
}

// Compared word by word, so extra blanks or a comment behind the marker do not matter.
bool IsMarker(const std::string& line, const char* marker) {
    return Words(line) == Words(marker);
}

// The statements of a configuration, values as written; scales are applied afterwards.
struct Parsed {
    // Indexed by profile - 1. The ones are written out one by one: if kProfiles grew, the added
    // scales would start at 0 and turn those profiles' values into 0.
    std::array<double, kProfiles> scale{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::vector<std::pair<short, double>> positions;
    std::vector<std::tuple<short, double, double>> homes;
    // An empty side means that "-" was written for it.
    std::vector<std::tuple<short, std::optional<double>, std::optional<double>>> limits;
    std::vector<std::pair<short, double>> encoders;
    std::vector<BoxSensor> boxes;
    std::vector<FollowerInput> followers;
    // Io accepts 1 to 16, so 0 can stand for a file without an estop statement.
    int emergencyInput = 0;
    std::vector<std::pair<short, double>> adc;
    std::optional<DistanceSensor> sensor;
    TablePlane plane;
    std::vector<Material> materials;
    std::vector<std::tuple<short, double, std::uint32_t>> noise;
};

// Fills only the Parsed it was given and never touches the controller. That is what lets
// LoadConfigFile give up at a bad line with nothing applied.
class Parser {
public:
    explicit Parser(Parsed& out) : m_out(out) {}

    // w must hold at least one word. Keyword and word count are tested together, so a known
    // keyword with the wrong number of words falls through to the final return false. Statements
    // kept in a list add up; for scale, estop, sensor and plane the last one wins.
    bool Statement(const std::vector<std::string>& w) {
        const std::string& key = w[0];
        const std::size_t n = w.size();
        if (key == "scale" && n == 3) {
            const auto p = Profile(w[1]);
            const auto v = Number(w[2]);
            // A positive scale also keeps ranges in order: a negative one would turn from <= to
            // into its opposite once both are multiplied.
            if (!p || !v || *v <= 0)
                return false;
            m_out.scale[*p - 1] = *v;
            return true;
        }
        // The two statements have the same form, but the encoder's value is a ratio and is later
        // used without the profile's scale.
        if ((key == "position" || key == "encoder") && n == 3) {
            const auto p = Profile(w[1]);
            const auto v = Number(w[2]);
            if (!p || !v)
                return false;
            (key == "position" ? m_out.positions : m_out.encoders).emplace_back(*p, *v);
            return true;
        }
        if (key == "home" && n == 4) {
            const auto p = Profile(w[1]);
            const auto from = Number(w[2]);
            const auto to = Number(w[3]);
            if (!p || !from || !to || *from > *to)
                return false;
            m_out.homes.emplace_back(*p, *from, *to);
            return true;
        }
        if (key == "limits" && n == 4) {
            const auto p = Profile(w[1]);
            // Both start empty because OptionalNumber leaves its output alone for "-".
            std::optional<double> negative, positive;
            if (!p || !OptionalNumber(w[2], negative) || !OptionalNumber(w[3], positive))
                return false;
            m_out.limits.emplace_back(*p, negative, positive);
            return true;
        }
        // Three leading words and at least one full group of profile, minimum and maximum: 6, 9 or
        // 12 words pass, 7 or 8 are refused.
        if (key == "switch" && n >= 6 && (n - 3) % 3 == 0) {
            BoxSensor box;
            const auto bank = InputBankOf(w[1]);
            const auto number = Io(w[2]);
            if (!bank || !number)
                return false;
            box.bank = *bank;
            box.number = *number;
            for (std::size_t i = 3; i < n; i += 3) {
                const auto p = Profile(w[i]);
                const auto lo = Number(w[i + 1]);
                const auto hi = Number(w[i + 2]);
                if (!p || !lo || !hi || *lo > *hi)
                    return false;
                box.ranges.push_back({*p, *lo, *hi});
            }
            m_out.boxes.push_back(box);
            return true;
        }
        if (key == "follower" && (n == 6 || n == 7)) {
            FollowerInput f;
            const auto bank = InputBankOf(w[1]);
            const auto number = Io(w[2]);
            const auto output = OutputBankOf(w[3]);
            const auto outputNumber = Io(w[4]);
            const auto delay = Integer(w[5]);
            if (!bank || !number || !output || !outputNumber || !delay || *delay < 0)
                return false;
            // Only this word may stand seventh, so the n == 7 below can serve as the inverted
            // flag.
            if (n == 7 && w[6] != "inverted")
                return false;
            m_out.followers.push_back(
                {*bank, *number, *output, *outputNumber, static_cast<int>(*delay), n == 7});
            return true;
        }
        if (key == "estop" && n == 2) {
            const auto number = Io(w[1]);
            if (!number)
                return false;
            m_out.emergencyInput = *number;
            return true;
        }
        if (key == "adc" && n == 3) {
            const auto channel = Channel(w[1]);
            const auto v = Number(w[2]);
            if (!channel || !v)
                return false;
            m_out.adc.emplace_back(*channel, *v);
            return true;
        }
        if (key == "sensor" && n == 9) {
            DistanceSensor s;
            const auto channel = Channel(w[1]);
            const auto x = Profile(w[2]);
            const auto y = Profile(w[3]);
            // Read with Integer and not with Profile, because 0 is valid here and means that no z
            // profile is used.
            const auto z = Integer(w[4]);
            const auto ox = Number(w[5]);
            const auto oy = Number(w[6]);
            const auto height = Number(w[7]);
            const auto sign = Number(w[8]);
            if (!channel || !x || !y || !z || *z < 0 || *z > kProfiles || !ox || !oy || !height || !sign)
                return false;
            s.channel = *channel;
            s.xProfile = *x;
            s.yProfile = *y;
            s.zProfile = static_cast<short>(*z);
            s.offsetX = *ox;
            s.offsetY = *oy;
            s.height = *height;
            s.zSign = *sign;
            m_out.sensor = s;
            return true;
        }
        if (key == "plane" && n == 4) {
            const auto z0 = Number(w[1]);
            const auto sx = Number(w[2]);
            const auto sy = Number(w[3]);
            if (!z0 || !sx || !sy)
                return false;
            m_out.plane = {*z0, *sx, *sy};
            return true;
        }
        if (key == "material" && n == 6) {
            Material m;
            // The order of the pointers is the order of the words in the statement; changing it
            // changes the file format.
            double* fields[] = {&m.minX, &m.minY, &m.maxX, &m.maxY, &m.thickness};
            for (std::size_t i = 0; i < 5; ++i) {
                const auto v = Number(w[i + 1]);
                if (!v)
                    return false;
                *fields[i] = *v;
            }
            if (m.minX > m.maxX || m.minY > m.maxY)
                return false;
            m_out.materials.push_back(m);
            return true;
        }
        if (key == "noise" && n == 4) {
            const auto channel = Channel(w[1]);
            const auto sigma = Number(w[2]);
            const auto seed = Integer(w[3]);
            if (!channel || !sigma || *sigma < 0 || !seed || *seed < 0)
                return false;
            // A seed wider than 32 bits keeps only its low 32 bits.
            m_out.noise.emplace_back(*channel, *sigma, static_cast<std::uint32_t>(*seed));
            return true;
        }
        // The two numbers are checked but not stored.
        if (key == "table" && n == 3)
            return Number(w[1]) && Number(w[2]);
        return false;
    }

private:
    // The range is tested on the long before the cast, so the cast loses nothing as long as low
    // and high fit a short.
    static std::optional<short> Ranged(const std::string& word, long low, long high) {
        const auto v = Integer(word);
        if (!v || *v < low || *v > high)
            return std::nullopt;
        return static_cast<short>(*v);
    }
    static std::optional<short> Profile(const std::string& word) { return Ranged(word, 1, kProfiles); }
    static std::optional<short> Channel(const std::string& word) { return Ranged(word, 1, kAdcChannels); }
    // A bank is a 16-bit word, in which number n stands at bit n - 1.
    static std::optional<int> Io(const std::string& word) {
        const auto v = Ranged(word, 1, 16);
        return v ? std::optional<int>(*v) : std::nullopt;
    }
    // For "-" it succeeds without writing, so the caller must pass an empty optional. For a word
    // that is no number, out ends up empty and the result is false.
    static bool OptionalNumber(const std::string& word, std::optional<double>& out) {
        if (word == "-")
            return true;
        out = Number(word);
        return out.has_value();
    }

    // Held by reference, so the Parsed must outlive the parser.
    Parsed& m_out;
};

}  // namespace

// Works in two passes: the whole file is parsed first, and only then is the controller changed.
// Each way out records a lifecycle event, whose result equals the returned value.
short Controller::LoadConfigFile(const std::string& path) {
    std::vector<std::string> lines;
    if (!ReadLines(path, lines)) {
        Lifecycle(LifecycleKind::LoadConfig, 0, 1, path + ": cannot be read");
        return 1;
    }
    const std::size_t first = FirstStatement(lines);
    // A file without any statement ends here too and counts as a success. The size test must come
    // first, since first is then no valid index.
    if (first == lines.size() || !IsMarker(lines[first], kCardConfigMarker)) {
        Lifecycle(LifecycleKind::LoadConfig, 0, 0, path + ": not a simulated card file, defaults kept");
        return 0;
    }
    Parsed parsed;
    Parser parser(parsed);
    for (std::size_t i = first + 1; i < lines.size(); ++i) {
        const std::vector<std::string> words = Words(lines[i]);
        if (words.empty())
            continue;
        if (!parser.Statement(words)) {
            Lifecycle(LifecycleKind::LoadConfig, 0, 1, path + ": bad line " + std::to_string(i + 1));
            return 1;
        }
    }

    // The file describes the whole machine: what it does not name is not there.
    for (Profile& p : profiles) {
        // Positions are not reset: a profile without a position statement stays where it stands.
        p.hasHome = false;
        p.negativeLimit.reset();
        p.positiveLimit.reset();
        p.encoderRatio = 1;
    }
    // The ranges are still in the file's units here and are scaled in place further down.
    boxes = parsed.boxes;
    followers.clear();
    materials = parsed.materials;
    plane = parsed.plane;
    emergencyInput = parsed.emergencyInput;
    adcVolts.fill(0);
    for (AdcNoise& n : adcNoise)
        n.sigma = 0;

    // Turns a value in the profile's unit into pulses: with "scale 1 200", position 1.5 of profile
    // 1 becomes 300. Scales are complete by now, so a scale line may stand below the values it
    // applies to.
    auto pulses = [&](short profile, double value) { return value * parsed.scale[profile - 1]; };
    for (const auto& [p, v] : parsed.positions) {
        Profile& profile = profiles[p - 1];
        // The file gives the physical position, which is position plus offset, so the shift is the
        // difference: from 100 to 300 pulses it is 200.
        const double delta = pulses(p, v) - profile.Physical();
        ShiftProfile(profile, delta);
        // Without this the profile would keep the target of its old place. The target is a whole
        // number of pulses, hence the rounding.
        profile.target = std::lround(profile.position);
        SampleTrajectory(p, true);
    }
    for (const auto& [p, from, to] : parsed.homes) {
        profiles[p - 1].hasHome = true;
        profiles[p - 1].homeFrom = pulses(p, from);
        profiles[p - 1].homeTo = pulses(p, to);
    }
    for (const auto& [p, negative, positive] : parsed.limits) {
        // A side written as "-" stays without a limit, as reset above.
        if (negative)
            profiles[p - 1].negativeLimit = pulses(p, *negative);
        if (positive)
            profiles[p - 1].positiveLimit = pulses(p, *positive);
    }
    for (const auto& [p, ratio] : parsed.encoders)
        profiles[p - 1].encoderRatio = ratio;
    for (BoxSensor& box : boxes)
        for (BoxSensor::Range& r : box.ranges) {
            // r refers into boxes, so this must run once per load; a second pass would apply the
            // scale twice.
            r.min = pulses(r.profile, r.min);
            r.max = pulses(r.profile, r.max);
        }
    for (const FollowerInput& f : parsed.followers) {
        const int bank = static_cast<int>(f.output);
        // An output is on when its bit is 0. Output 3 tests bit 2, so the word 0xFFFB means that
        // it is on.
        const bool on = !(PhysicalOutputs(bank) & (1u << (f.outputNumber - 1)));
        // The follower starts in the state that matches its output now, without waiting for its
        // delay. An inverted one starts active while the output is off.
        followers.push_back(Follower{f, on != f.inverted});
    }
    for (const auto& [channel, volts] : parsed.adc)
        adcVolts[channel - 1] = volts;
    // Without a sensor statement this removes a sensor set by an earlier load.
    sensor = parsed.sensor;
    if (sensor) {
        sensor->pulsesPerMmX = parsed.scale[sensor->xProfile - 1];
        sensor->pulsesPerMmY = parsed.scale[sensor->yProfile - 1];
        // Profile 0 has no scale; its index would be -1.
        if (sensor->zProfile > 0)
            sensor->pulsesPerMmZ = parsed.scale[sensor->zProfile - 1];
    }
    for (const auto& [channel, sigma, seed] : parsed.noise) {
        adcNoise[channel - 1].sigma = sigma;
        // Seeding at each load makes the noise start the same sequence again.
        adcNoise[channel - 1].random.seed(seed);
    }
    Lifecycle(LifecycleKind::LoadConfig, 0, 0, path);
    return 0;
}

// An unmarked file is accepted and sets four modules, even when an earlier load had set fewer.
short Controller::LoadExtConfigFile(const std::string& path) {
    std::vector<std::string> lines;
    if (!ReadLines(path, lines)) {
        Lifecycle(LifecycleKind::LoadExtConfig, 0, 1, path + ": cannot be read");
        return 1;
    }
    const std::size_t first = FirstStatement(lines);
    int modules = 4;
    if (first < lines.size() && IsMarker(lines[first], kExtConfigMarker)) {
        for (std::size_t i = first + 1; i < lines.size(); ++i) {
            const std::vector<std::string> words = Words(lines[i]);
            if (words.empty())
                continue;
            // Any statement other than "modules" with one number becomes nullopt and fails the
            // load. extModules is assigned only after the loop, so a failed load leaves it as it
            // was.
            const auto count = words.size() == 2 && words[0] == "modules" ? Integer(words[1]) : std::nullopt;
            if (!count || *count < 1 || *count > 4) {
                Lifecycle(LifecycleKind::LoadExtConfig, 0, 1, path + ": bad line " + std::to_string(i + 1));
                return 1;
            }
            modules = static_cast<int>(*count);
        }
    }
    extModules = modules;
    Lifecycle(LifecycleKind::LoadExtConfig, 0, 0, path);
    return 0;
}

}  // namespace ruviri::gts::detail
