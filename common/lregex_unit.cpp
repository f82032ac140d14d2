#include "lregex_unit.h"

#include <array>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

constexpr size_t RegExpCount = static_cast<size_t>(TRegExp::IdCee) + 1;

// Indexed by TRegExp. The escapes before '.', ',', '-' and '+' stand for the characters themselves,
// inside a class as well, which RE2 accepts as written.
constexpr std::array<const char*, RegExpCount> Expressions = {
    R"(^[0-3][0-9]/[0-1][0-9]/[1-2][0-9]{3}$)",
    R"(^0$|^-?[1-9][0-9]*$)",
    R"(^[0-9]+$)",
    R"(^[a-z0-9._-]+@[a-z0-9._-]{2,}\.[a-z]{2,4}$)",
    R"(^\+?[ \.0-9]{6}[ \.0-9]*$)",
    R"(^true$|^false$)",
    R"(^FA[1-9][0-9]{4}$)",
    R"(^FA0[0-9]{5}$)",
    R"(^FA0?[0-9]{6}$)",
    R"(^AV[0-9]{3}[0-9]?$)",
    R"(^DE[0-9]{4}[0-9]?$)",
    R"(^DE0[0-9]{5}$)",
    R"(^[ A-Z0-9\-\.']{4}[ A-Z0-9\-\.']*$)",
    R"(^[ A-Z\-\.']{4}[ A-Z0-9\-\.']*$)",
    R"(^[A-Z]{2}[0-9]{11}$)",
};

RE2::Options ByteOptions() {
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);
    options.set_case_sensitive(true);
    options.set_log_errors(false);
    return options;
}

} // namespace

const re2::RE2& GetRegExp(TRegExp Which) {
    static std::array<std::unique_ptr<RE2>, RegExpCount> Compiled;
    const auto index = static_cast<size_t>(Which);
    auto& slot = Compiled.at(index);
    if (!slot) {
        auto compiled = std::make_unique<RE2>(Expressions[index], ByteOptions());
        if (!compiled->ok()) {
            throw std::logic_error("recogniser expression does not compile: " + compiled->error());
        }
        slot = std::move(compiled);
    }
    return *slot;
}

bool MatchesRegExp(TRegExp Which, const std::string& Value) {
    return RE2::PartialMatch(Value, GetRegExp(Which));
}

std::optional<bool> SearchExpressionOnce(const std::string& Expression, const std::string& Subject,
                                         std::string& Error) {
    const RE2 compiled(Expression, ByteOptions());
    if (!compiled.ok()) {
        Error = compiled.error();
        return std::nullopt;
    }
    return RE2::PartialMatch(Subject, compiled);
}

std::unique_ptr<re2::RE2> CompileExpression(const std::string& Expression, std::string& Error,
                                            TDotMatches Dot) {
    RE2::Options options = ByteOptions();
    options.set_dot_nl(Dot == TDotMatches::Everything);
    auto compiled = std::make_unique<RE2>(Expression, options);
    if (!compiled->ok()) {
        Error = compiled->error();
        return nullptr;
    }
    return compiled;
}
