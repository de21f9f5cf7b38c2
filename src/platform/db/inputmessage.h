#pragma once
// The input message of one execution: metadata that fits the values set (the engine converts
// them to the statement's own types and checks their lengths) and the buffer holding them.
// The metadata is kept while the kinds of value stay the same, so that a statement executed
// many times builds it once.
#include <QByteArray>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
class IMessageMetadata;
}

namespace kelpo::db {

class Params;
class TextCodec;

class InputMessage {
 public:
  InputMessage() = default;
  ~InputMessage();
  InputMessage(const InputMessage&) = delete;
  InputMessage& operator=(const InputMessage&) = delete;

  // described: the statement's input metadata. Blobs are written in tra.
  void Build(const Params& params, Firebird::IMessageMetadata* described, Firebird::IAttachment* att,
             Firebird::ITransaction* tra, const TextCodec& codec);
  // Forgets the metadata (the statement it was built for is gone).
  void Reset();
  // On: small blob values travel inside the message as strings, and the engine makes the blobs
  // itself: three calls into the engine fewer per blob. Only where the engine keeps the bytes
  // as they are: bytes for a binary blob, text for a text blob in the connection's set.
  void SetInlineBlobs(bool on) { inlineBlobs_ = on; }

  Firebird::IMessageMetadata* Metadata() const { return meta_; }
  unsigned char* Buffer() { return buffer_.empty() ? nullptr : buffer_.data(); }

 private:
  // The statement's own description of a parameter, read once.
  struct Column {
    unsigned type = 0;  // without the nullable bit
    int subType = 0;
    unsigned length = 0;
    unsigned charSet = 0;
    int scale = 0;
  };
  struct Offsets {
    unsigned null = 0;
    unsigned value = 0;
  };
  struct Slot {
    unsigned type = 0;
    unsigned length = 0;
    unsigned charSet = 0;
    int subType = 0;
    bool operator==(const Slot& o) const {
      return type == o.type && length == o.length && charSet == o.charSet && subType == o.subType;
    }
  };
  // Called inside fb::Call.
  void Describe(Firebird::IMessageMetadata* described);

  Firebird::IMessageMetadata* columnsFor_ = nullptr;
  std::vector<Column> columns_;
  Firebird::IMessageMetadata* meta_ = nullptr;
  std::vector<Offsets> offsets_;  // of meta_
  Firebird::IMessageMetadata* describedFor_ = nullptr;
  std::vector<Slot> slots_;
  std::vector<unsigned char> buffer_;
  bool inlineBlobs_ = false;
};

}  // namespace kelpo::db
