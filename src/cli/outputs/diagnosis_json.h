// The line's diagnosis as the JSON stop event carries it.
#pragma once

#include <string>

#include "core/diagnosis.h"

namespace qv::cli {

// "diagnosis" of the JSON stop event.
std::string DiagnosisJson(const SessionDiagnosis& diagnosis);
// One outage or high-ping spell as a JSON object.
std::string StretchJson(const Stretch& stretch);

}  // namespace qv::cli
