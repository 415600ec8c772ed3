/*
 * Gives a dependency status its text; UnavailableOther and any value without a case leave the
 * switch and share the final return.
 */
#include "diagnostics/AnalyticsSink.h"

std::string_view AnalyticsDependencyStatusName(AnalyticsDependencyStatus status) {
  switch (status) {
    case AnalyticsDependencyStatus::Available: return "Available";
    case AnalyticsDependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case AnalyticsDependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case AnalyticsDependencyStatus::UnavailableOther: break;
  }
  return "UnavailableOther";
}
