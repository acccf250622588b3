/*
 * The constructor starts a server transaction with a version-3 parameter block: write, read
 * committed, record version, and wait or no wait from the settings. commit and rollback both end
 * it through finish. The destructor rolls back a transaction that is still active and swallows its
 * errors.
 */
#include "sqlclient/SqlTransaction.h"

#include "sqlclient/ParameterBlock.h"
#include "sqlclient/SqlConnection.h"
#include "sqlclient/SqlError.h"
#include "sqlclient/WireProtocol.h"

namespace sqlclient {

using namespace wire;

SqlTransaction::SqlTransaction(SqlConnection& connection) : connection_(connection) {
    ParameterBlock tpb(isc_tpb_version3);
    tpb.flag(isc_tpb_write).flag(isc_tpb_read_committed).flag(isc_tpb_rec_version);
    tpb.flag(connection.settings().waitOnLocks ? isc_tpb_wait : isc_tpb_nowait);
    XdrWriter request;
    request.word(op_transaction).word(connection.databaseHandle()).buffer(tpb.bytes());
    // Statements pass this handle with their prepare and execute requests.
    handle_ = connection.call(request).handle;
    active_ = true;
}

SqlTransaction::~SqlTransaction() {
    if (!active_ || !connection_.connected()) return;
    try {
        rollback();
    } catch (const ESQLError&) {
    }
}

void SqlTransaction::finish(uint32_t operation) {
    // A second commit or rollback throws without contacting the server.
    if (!active_) throw ESQLError(codes::kProtocolError, "The transaction has already ended.");
    XdrWriter request;
    request.word(operation).word(handle_);
    connection_.call(request);
    // The flag is cleared only after the server accepts. A commit that throws leaves the
    // transaction active, so rollback or the destructor can still end it.
    active_ = false;
}

void SqlTransaction::commit() { finish(op_commit); }

void SqlTransaction::rollback() { finish(op_rollback); }

}  // namespace sqlclient
