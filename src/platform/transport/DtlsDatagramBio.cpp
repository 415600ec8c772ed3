#include "platform/transport/DtlsDatagramBio.h"

#include <algorithm>
#include <cstring>

namespace engine::transport {
namespace {

DtlsDatagrams* QueueOf(BIO* bio) { return static_cast<DtlsDatagrams*>(BIO_get_data(bio)); }

int Write(BIO* bio, const char* data, int length) {
  BIO_clear_retry_flags(bio);
  if (length < 0) return -1;
  const auto* bytes = reinterpret_cast<const uint8_t*>(data);
  QueueOf(bio)->outgoing.emplace_back(bytes, bytes + length);
  return length;
}

int Read(BIO* bio, char* data, int length) {
  BIO_clear_retry_flags(bio);
  DtlsDatagrams* queue = QueueOf(bio);
  // An empty datagram holds no record; reporting 0 bytes would read as end of stream and end the session.
  if (!queue->hasIncoming || queue->incoming.empty()) {
    queue->hasIncoming = false;
    BIO_set_retry_read(bio);
    return -1;
  }
  queue->hasIncoming = false;
  // A datagram is read whole or its tail is lost, as with a socket; OpenSSL's buffer holds any record.
  const size_t n = std::min(queue->incoming.size(), static_cast<size_t>(std::max(length, 0)));
  std::memcpy(data, queue->incoming.data(), n);
  return static_cast<int>(n);
}

long Control(BIO*, int command, long, void*) {
  switch (command) {
    case BIO_CTRL_FLUSH: return 1;
    default:
      // No MTU queries, peer addresses or timeouts: the interface above handles all of them.
      return 0;
  }
}

int Create(BIO* bio) {
  BIO_set_init(bio, 1);
  return 1;
}

const BIO_METHOD* Method() {
  static BIO_METHOD* const method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "vantrel datagram");
    BIO_meth_set_write(m, Write);
    BIO_meth_set_read(m, Read);
    BIO_meth_set_ctrl(m, Control);
    BIO_meth_set_create(m, Create);
    return m;
  }();
  return method;
}

}  // namespace

BIO* NewDtlsDatagramBio(DtlsDatagrams* queue) {
  BIO* bio = BIO_new(Method());
  if (bio != nullptr) BIO_set_data(bio, queue);
  return bio;
}

}  // namespace engine::transport
