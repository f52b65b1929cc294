// Contract checks: wrong use of the host API by another programmer (an index out of range, a
// call that only makes sense in some phase, a handle of someone else's routine). Bad data from
// files is not a contract matter: it gets one warning line and a fallback where it is read.
//
//   Transform* Transform::GetChild(int index) const {
//       if (!HOST_CHECK(index >= 0 && index < childCount(), "\"" + object().name() + "\": child " +
//                                                           std::to_string(index) + " of " +
//                                                           std::to_string(childCount())))
//           return nullptr;  // the safe answer
//       ...
//
// HOST_CHECK(condition, context) is true when the condition holds. When it does not, the
// context (an expression giving a string, evaluated only then: whose call it was, with which
// values) goes into one error line with the function, the file and the line of the check, and
// then, by the contract mode:
//   - Abort (the default of debug builds): the line is written and the program aborts, like an
//     assert, so a mistake is found where it is made.
//   - LogOnce (the default of release builds): the line is logged the first time this check
//     fails and the check answers false, so the caller returns its safe value and play goes on.
// Tests that exercise a misuse on purpose run it under a `ScopedContractMode(LogOnce)`; each new
// mode setting lets every check report once more.
#pragma once

#include <string>

namespace host {

enum class ContractMode {
    Abort,
    LogOnce,
};

namespace contract {

ContractMode Mode();
// Returns the previous mode.
ContractMode SetMode(ContractMode mode);

// The failure path of HOST_CHECK; always answers false. `reportedIn` is the check site's own
// record of the mode setting in which it last reported.
template <typename Context>
bool Failed(const char* condition, const char* function, const char* file, int line, Context&& context,
            unsigned& reportedIn);
bool Report(const char* condition, const char* function, const char* file, int line, const std::string& context,
            unsigned& reportedIn);
// Whether the site has reported in the current mode setting (marks it reported when not).
bool FirstReport(unsigned& reportedIn);

template <typename Context>
bool Failed(const char* condition, const char* function, const char* file, int line, Context&& context,
            unsigned& reportedIn) {
    // In the logging mode only the first failure of a site builds its context.
    if (Mode() == ContractMode::LogOnce && !FirstReport(reportedIn)) return false;
    return Report(condition, function, file, line, std::string(context()), reportedIn);
}

}  // namespace contract

// While alive, failed checks follow `mode`; the previous mode comes back at the end.
class ScopedContractMode {
public:
    explicit ScopedContractMode(ContractMode mode) : previous_(contract::SetMode(mode)) {}
    ~ScopedContractMode() { contract::SetMode(previous_); }
    ScopedContractMode(const ScopedContractMode&) = delete;
    ScopedContractMode& operator=(const ScopedContractMode&) = delete;

private:
    ContractMode previous_;
};

}  // namespace host

#define HOST_CHECK(condition, context)                                                                  \
    (static_cast<bool>(condition) ||                                                                    \
     ::host::contract::Failed(#condition, __func__, __FILE__, __LINE__, [&]() { return (context); }, \
                              []() -> unsigned& {                                                       \
                                  static unsigned reportedIn = 0;                                       \
                                  return reportedIn;                                                    \
                              }()))
