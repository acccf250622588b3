/*
 * Runs one statement's life on the server through the shared connection. prepare allocates a
 * server handle once and collects the column description, possibly over several rounds. execute
 * runs the statement and opens a cursor only for queries. fetch pulls rows in batches into a queue
 * and hands them out one at a time. close and the destructor release the cursor or the handle.
 * Every request goes through the connection's call, except fetch, which reads the stream itself
 * because one fetch answer holds many messages.
 */
#include "sqlclient/SqlStatement.h"

#include <cctype>

#include "base/AsciiCase.h"
#include "sqlclient/RowMessage.h"
#include "sqlclient/SqlConnection.h"
#include "sqlclient/SqlError.h"
#include "sqlclient/SqlTransaction.h"
#include "sqlclient/StatementDescription.h"
#include "sqlclient/WireProtocol.h"

namespace sqlclient {

using namespace wire;

namespace {

// The answer length asked for on each describe request. An answer that does not fit comes back cut
// short, and prepare then asks again from a later column.
constexpr uint32_t kDescribeBufferLength = 32767;
constexpr uint32_t kRowsPerFetch = 200;
// Close ends the cursor but keeps the handle for reuse. Drop releases the handle itself.
constexpr uint32_t kFreeClose = 1;
constexpr uint32_t kFreeDrop = 2;
constexpr int32_t kEndOfCursor = 100;

}  // namespace

SqlStatement::SqlStatement(SqlConnection& connection) : connection_(connection) {}

// A never-allocated statement has nothing to drop, and a closed connection has no server to tell.
// Errors are swallowed so that destruction never throws.
SqlStatement::~SqlStatement() {
    if (!allocated_ || !connection_.connected()) return;
    try {
        freeOnServer(kFreeDrop);
    } catch (const ESQLError&) {
    }
}

void SqlStatement::freeOnServer(uint32_t option) {
    XdrWriter request;
    request.word(op_free_statement).word(handle_).word(option);
    connection_.call(request);
}

void SqlStatement::prepare(SqlTransaction& transaction, std::string_view sql) {
    // Closing first discards an open cursor and its queued rows before the statement text changes.
    close();
    // The handle is allocated only on the first prepare. Later prepares on the same object reuse
    // it.
    if (!allocated_) {
        XdrWriter request;
        request.word(op_allocate_statement).word(connection_.databaseHandle());
        handle_ = connection_.call(request).handle;
        allocated_ = true;
    }
    // Cleared before the server call, so a prepare that throws leaves isQuery false.
    columns_.clear();
    type_ = 0;
    XdrWriter request;
    request.word(op_prepare_statement).word(transaction.handle()).word(handle_)
        .word(static_cast<uint32_t>(connection_.settings().dialect)).buffer(sql)
        .buffer(DescribeItems(1)).word(kDescribeBufferLength);
    StatementDescription description;
    uint16_t next = ParseDescription(connection_.call(request).data, description);
    // Each extra round asks from the column where the last answer stopped. For example, if the
    // first answer of a 500-column select stops at column 180, the second request starts at 180.
    // The loop ends when an answer returns 0.
    while (next != 0) {
        XdrWriter more;
        more.word(op_info_sql).word(handle_).word(0).buffer(DescribeItems(next)).word(kDescribeBufferLength);
        uint16_t after = ParseDescription(connection_.call(more).data, description);
        // A returned column that is not past the one asked for would repeat the same request
        // forever.
        if (after != 0 && after <= next)
            throw ESQLError(codes::kProtocolError, "The server's description of the statement does not advance.");
        next = after;
    }
    type_ = description.type;
    columns_ = std::move(description.columns);
    // The row format is sent with every fetch. A statement without columns never fetches, so it
    // keeps an empty format.
    rowFormat_ = columns_.empty() ? std::string() : RowMessageFormat(columns_);
}

bool SqlStatement::isQuery() const {
    // Both are required: a select type with no described columns does not open a cursor.
    return (type_ == kStatementSelect || type_ == kStatementSelectForUpdate) && !columns_.empty();
}

void SqlStatement::execute(SqlTransaction& transaction) {
    if (!allocated_) throw ESQLError(codes::kProtocolError, "The statement has not been prepared.");
    close();
    XdrWriter request;
    request.word(op_execute).word(handle_).word(transaction.handle()).buffer("").word(0).word(0);
    connection_.call(request);
    // Only a query keeps server state after execute. Any other statement is finished once the call
    // returns.
    if (isQuery()) {
        cursorOpen_ = true;
        cursorAtEnd_ = false;
    }
}

void SqlStatement::fetchBatch() {
    XdrWriter request;
    request.word(op_fetch).word(handle_).buffer(rowFormat_).word(0).word(kRowsPerFetch);
    WireChannel& channel = connection_.channel();
    channel.send(request);
    // Each fetch response with a nonzero count is followed by one row. A zero count ends the
    // batch. Status 100 with a zero count marks the end of the cursor. Any other status leaves
    // rows for the next batch.
    for (;;) {
        uint32_t operation = channel.word();
        if (operation == op_dummy) continue;
        if (operation == op_response) {
            // Only a failure comes this way.
            connection_.readResponseBody();
            // readResponseBody raises the server's error. If it returns instead, the cursor is
            // treated as ended, so fetch returns false rather than asking again.
            cursorAtEnd_ = true;
            return;
        }
        if (operation != op_fetch_response)
            throw ESQLError(codes::kProtocolError,
                            "The server answered a fetch with operation " + std::to_string(operation) + ".");
        int32_t status = channel.integer();
        int32_t count = channel.integer();
        if (count == 0) {
            if (status == kEndOfCursor) cursorAtEnd_ = true;
            return;
        }
        pending_.push_back(ReadRow(channel, columns_, connection_.protocolVersion()));
    }
}

bool SqlStatement::fetch() {
    if (!cursorOpen_) throw ESQLError(codes::kProtocolError, "The statement has no open cursor.");
    // A batch is requested only when the queue is empty and no end has been seen. After the end,
    // fetch keeps returning false without any traffic.
    if (pending_.empty() && !cursorAtEnd_) fetchBatch();
    // onRow_ gates value(), so reading a column after the last row throws.
    onRow_ = !pending_.empty();
    if (!onRow_) return false;
    row_ = std::move(pending_.front());
    pending_.pop_front();
    return true;
}

void SqlStatement::close() {
    pending_.clear();
    onRow_ = false;
    // Queued rows are dropped in every case, but only an open cursor is freed on the server.
    if (!cursorOpen_) return;
    // The flag is cleared before the request, so if the free fails, a later close does not send it
    // again.
    cursorOpen_ = false;
    freeOnServer(kFreeClose);
}

size_t SqlStatement::columnIndex(std::string_view name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (base::SameTextIgnoringCase(columns_[i].alias, name)) return i;
    throw ESQLError(codes::kProtocolError, "The query has no column \"" + std::string(name) + "\".");
}

const SqlRawValue& SqlStatement::value(size_t column) const {
    if (!onRow_) throw ESQLError(codes::kProtocolError, "The query is not on a row.");
    if (column >= row_.size())
        throw ESQLError(codes::kProtocolError, "The query has no column " + std::to_string(column) + ".");
    return row_[column];
}

bool SqlStatement::isNull(size_t column) const { return !value(column).has_value(); }

std::string SqlStatement::text(size_t column) const {
    const SqlRawValue& raw = value(column);
    // value() has already checked the index against the row, and the row has one value per column.
    return SqlValueText(columns_[column], raw);
}

}  // namespace sqlclient
