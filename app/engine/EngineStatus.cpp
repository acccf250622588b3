/*
 * Turns engine status codes into Portuguese text, and through CheckStatus into exceptions. A
 * caller can either inspect a returned code or let any non-Ok code throw.
 */
#include "app/engine/EngineStatus.h"

#include "rtl/Exceptions.h"

namespace engine {

const char* StatusText(uint16_t status) {
    switch (status) {
    case kOk: return "Operação concluída.";
    case kNoSession: return "A sessão do mecanismo de banco de dados não está ativa.";
    case kInvalidHandle: return "Sessão do utilitário de tabelas inválida.";
    case kInvalidParameter: return "Parâmetro inválido.";
    case kEndOfList: return "Fim da lista.";
    case kAliasNotFound: return "Alias não encontrado.";
    case kAliasNotDesktop: return "O alias não é de tabelas locais.";
    case kConfigUnreadable: return "Arquivo de configuração de aliases ilegível.";
    case kTableNotFound: return "Tabela não encontrada.";
    case kTableInUse: return "Tabela em uso por outro programa.";
    case kReadError: return "Erro de leitura da tabela.";
    case kNotATable: return "O arquivo não é uma tabela Paradox.";
    case kUnsupportedDriver: return "Tipo de tabela não suportado.";
    case kPathTooLong: return "Caminho longo demais.";
    case kErrorTableNotWritten: return "Não foi possível gravar a tabela de erros.";
    // Any code without a case gets this generic text.
    default: return "Erro desconhecido do mecanismo de banco de dados.";
    }
}

void CheckStatus(uint16_t status) {
    // The exception carries both the numeric code and its text. kOk returns without effect.
    if (status != kOk) throw rtl::EEngineError(status, StatusText(status));
}

}  // namespace engine
