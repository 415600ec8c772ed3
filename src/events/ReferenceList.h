#pragma once
// The failures the reference managers share: an event that names an entry through a manager that is not
// there, or past the end of its list, fails with an exception that the event decoder reports.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace VantrelSync::ReferenceList {

template <class T>
T* Require(const engine::Ref<T>& instance, const char* className) {
  T* manager = instance.get();
  if (!manager) throw std::runtime_error(std::string(className) + ": no instance in the scene");
  return manager;
}

template <class Entry>
const Entry& At(const std::vector<Entry>& list, int id, const char* operation) {
  if (id < 0 || static_cast<size_t>(id) >= list.size())
    throw std::out_of_range(std::string(operation) + ": id " + std::to_string(id) + " is not in the list of " +
                            std::to_string(list.size()));
  return list[static_cast<size_t>(id)];
}

}  // namespace VantrelSync::ReferenceList
