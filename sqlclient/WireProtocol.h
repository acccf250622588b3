#pragma once
#include <cstdint>

// Numbers of the server family's wire protocol that this client uses.
namespace sqlclient::wire {

enum Operation : uint32_t {
    op_connect = 1,
    op_accept = 3,
    op_reject = 4,
    op_disconnect = 6,
    op_response = 9,
    op_attach = 19,
    op_detach = 21,
    op_transaction = 29,
    op_commit = 30,
    op_rollback = 31,
    op_allocate_statement = 62,
    op_execute = 63,
    op_fetch = 65,
    op_fetch_response = 66,
    op_free_statement = 67,
    op_prepare_statement = 68,
    op_info_sql = 70,
    op_dummy = 71,
    op_cont_auth = 92,
    op_accept_data = 94,
    op_crypt = 96,
    op_cond_accept = 98,
};

constexpr uint32_t kProtocolFlag = 0x8000;
constexpr uint32_t kConnectVersion3 = 3;
constexpr uint32_t kArchGeneric = 1;
constexpr uint32_t kPtypeBatchSend = 3;
// The first protocol with plug-in authentication, wire encryption and rows
// that lead with a null bitmap.
constexpr uint32_t kFirstPluginProtocol = 13;

// User identification items of op_connect.
enum ConnectItem : uint8_t {
    CNCT_user = 1,
    CNCT_host = 4,
    CNCT_user_verification = 6,
    CNCT_specific_data = 7,
    CNCT_plugin_name = 8,
    CNCT_login = 9,
    CNCT_plugin_list = 10,
    CNCT_client_crypt = 11,
};

// Attach parameters.
enum AttachItem : uint8_t {
    isc_dpb_version1 = 1,
    isc_dpb_user_name = 28,
    isc_dpb_password = 29,
    isc_dpb_lc_ctype = 48,
    isc_dpb_sql_dialect = 63,
    isc_dpb_specific_auth_data = 84,
    isc_dpb_auth_plugin_list = 85,
    isc_dpb_auth_plugin_name = 86,
};

// Transaction parameters.
enum TransactionItem : uint8_t {
    isc_tpb_version3 = 3,
    isc_tpb_wait = 6,
    isc_tpb_nowait = 7,
    isc_tpb_write = 9,
    isc_tpb_read_committed = 15,
    isc_tpb_rec_version = 17,
};

// Status vector argument kinds.
enum StatusArgument : uint32_t {
    isc_arg_end = 0,
    isc_arg_gds = 1,
    isc_arg_string = 2,
    isc_arg_cstring = 3,
    isc_arg_number = 4,
    isc_arg_interpreted = 5,
    isc_arg_warning = 18,
    isc_arg_sql_state = 19,
};

}  // namespace sqlclient::wire
