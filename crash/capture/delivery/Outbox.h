#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace faultra {

class TFaultraModuleOptionsEx;

enum class TOwedChannel { Mail, Web };

// Largest total size of the outbox's files (default 50 MB); an installation
// or a test may change it.
void SetOutboxCapBytes(uint64_t bytes);
uint64_t OutboxCapBytes();

// What a tracker files besides the report, and the fields the program's
// handlers gave the web channel: a later start has no exception to ask.
struct TReportFacts {
    std::string exceptionClass;
    std::string exceptionMessage;
    std::string reproduceSteps;
    std::vector<std::string> customWebFields;
};

// One report that channels still owe: its text to send and, per channel,
// the archive it sends (an empty file: one without files).
struct TOutboxEntry {
    std::string stem;  // folder + name without extension; names sort oldest first
    std::string bugIdentifier;
    bool owes[2] = {false, false};
    TReportFacts facts;

    std::string TextPath() const { return stem + ".txt"; }
    std::string FactsPath() const { return stem + ".facts"; }
    std::string ArchivePath(TOwedChannel channel) const {
        return stem + (channel == TOwedChannel::Mail ? ".mail" : ".web");
    }
};

// The reports whose delivery failed, beside the log in a folder named after
// it ("FaultraLab.outbox"). Every file is written under a temporary name and
// renamed, so that the program may end at any moment without leaving half a
// report: an entry is its text with at least one owed archive.
class TOutbox {
public:
    explicit TOutbox(const TFaultraModuleOptionsEx& options);

    const std::string& Folder() const { return folder_; }

    // The place of a report about to be sent; until `Release` the outbox's
    // own sending leaves it alone.
    TOutboxEntry NewEntry(const std::string& bugIdentifier);
    // Before a channel sends: a copy of its archive (empty path: none) and
    // the text, so that a report survives its send failing or the program
    // being ended in the middle of it.
    void Owe(TOutboxEntry& entry, TOwedChannel channel, const std::string& archive, const std::string& textToSend);
    // Keeps the report's facts with it (again when they changed).
    void Describe(TOutboxEntry& entry, const TReportFacts& facts);
    // The delivery is over; the oldest entries beyond 10 or the size cap
    // go, each with a line in the outbox's own log ("Outbox.log").
    void Release(const TOutboxEntry& entry);

    // The report of that error, when the outbox holds it, counts one more
    // occurrence (in its text and in the log copy its archives carry).
    bool CountRecurrence(const std::string& bugIdentifier);

    // Oldest first; leftovers of an interrupted write are removed.
    std::vector<TOutboxEntry> Entries() const;

    // The channel has taken the entry's archive; the entry goes with its last.
    void Taken(const TOutboxEntry& entry, TOwedChannel channel);

    // A line in the outbox's log.
    void Note(const std::string& line) const;

private:
    void Bound();
    void Drop(const TOutboxEntry& entry, const std::string& why) const;

    const TFaultraModuleOptionsEx& options_;
    std::string folder_;
};

}  // namespace faultra
