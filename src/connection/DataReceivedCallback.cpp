/*
 * Handlers live in a shared list that is never edited: attaching or detaching copies it, changes
 * the copy and swaps the pointer, so a dispatch under way keeps its own snapshot.
 */
#include "connection/DataReceivedCallback.h"

#include <algorithm>
#include <utility>

DataReceivedCallback::Token DataReceivedCallback::Add(Handler handler) {
  auto list = handlers_ ? std::make_shared<List>(*handlers_) : std::make_shared<List>();
  const Token token = nextToken_++;
  list->push_back({token, std::move(handler)});
  handlers_ = std::move(list);
  return token;
}

void DataReceivedCallback::Remove(Token token) {
  if (!handlers_) return;
  const auto found =
      std::find_if(handlers_->begin(), handlers_->end(), [token](const Entry& entry) { return entry.token == token; });
  if (found == handlers_->end()) return;
  auto list = std::make_shared<List>(*handlers_);
  // `found` points into the old list, so only its offset carries over to the copy.
  list->erase(list->begin() + (found - handlers_->begin()));
  handlers_ = std::move(list);
}

void DataReceivedCallback::Clear() { handlers_.reset(); }

void DataReceivedCallback::Invoke() const {
  const std::shared_ptr<const List> running = handlers_;
  if (!running) return;
  for (const Entry& entry : *running) {
    // Calling an empty std::function would throw std::bad_function_call.
    if (entry.handler) entry.handler();
  }
}
