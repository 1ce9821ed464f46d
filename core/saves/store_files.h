#pragma once

namespace core {

// The saves that the store's tables ask for after a change. Each data file is written by exactly one of
// these, so how a file is written is decided in one place. Called on the user-interface thread only.
class StoreFiles {
  public:
    virtual ~StoreFiles() = default;
    virtual void SaveOptionFile() = 0;
    virtual void SaveRailCarFile() = 0;
    virtual void SaveYardFiles() = 0;
    virtual void SaveSerialFile() = 0;

    // Between the two, the saves asked for may be held back and written once each at the end (a tag read
    // that changes a vehicle several times then rewrites the vehicle file once). Nested pairs count; the
    // default writes every save at once.
    virtual void BeginSaveBatch() {}
    virtual void EndSaveBatch() {}
    // Makes every save handed over so far durable at once, inside a batch too (the quit's saves).
    virtual void CommitNow() {}
};

// Holds the saves of one operation back until the operation is done.
class SaveBatch {
  public:
    explicit SaveBatch(StoreFiles& files) : files_(files) { files_.BeginSaveBatch(); }
    ~SaveBatch() { files_.EndSaveBatch(); }
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

  private:
    StoreFiles& files_;
};

}  // namespace core
