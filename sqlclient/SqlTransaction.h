#pragma once
#include <cstdint>

namespace sqlclient {

class SqlConnection;

// A read-committed read-write transaction, started on construction; it
// waits on locks or fails at once as the connection's settings say. One
// that is neither committed nor rolled back is rolled back on destruction.
class SqlTransaction {
public:
    explicit SqlTransaction(SqlConnection& connection);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    void commit();
    void rollback();
    bool active() const { return active_; }
    uint32_t handle() const { return handle_; }
    SqlConnection& connection() const { return connection_; }

private:
    void finish(uint32_t operation);

    SqlConnection& connection_;
    uint32_t handle_ = 0;
    bool active_ = false;
};

}  // namespace sqlclient
