/*
 * Turns the engine's 16-bit statuses into the program's Portuguese messages and into exceptions:
 * StatusText maps each known status to a fixed text, and CheckStatus uses that text to raise an
 * engine error for anything but success.
 */
#include "engine/EngineStatus.h"
#include "engine/EngineError.h"


namespace engine {

// Each text is a string literal, so the returned pointer stays valid for the whole run and needs
// no freeing.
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
    case kAliasFolderUnreadable: return "A pasta do alias não existe ou não pode ser lida.";
    case kTableNotFound: return "Tabela não encontrada.";
    case kTableInUse: return "Tabela em uso por outro programa.";
    case kReadError: return "Erro de leitura da tabela.";
    case kNotATable: return "O arquivo não é uma tabela Paradox.";
    case kUnsupportedDriver: return "Tipo de tabela não suportado.";
    case kPathTooLong: return "Caminho longo demais.";
    case kErrorTableNotWritten: return "Não foi possível gravar a tabela de erros.";
    case kCannotRebuild: return "A descrição da tabela não permite reconstruí-la automaticamente.";
    case kBackupFailed: return "Não foi possível copiar a tabela para o backup; nada foi alterado.";
    case kRebuildNotWritten: return "Não foi possível gravar a tabela reconstruída; a original foi mantida.";
    case kDescriptionMismatch: return "A descrição da reconstrução não corresponde à tabela.";
    case kSqlSyntax: return "Erro de sintaxe no comando SQL.";
    case kSqlUnknownTable: return "Tabela desconhecida no comando SQL.";
    case kSqlUnknownField: return "Campo desconhecido no comando SQL.";
    case kSqlTypeMismatch: return "Tipo incompatível na comparação do comando SQL.";
    case kSqlTableDamaged: return "A tabela está danificada; reconstrua-a antes de alterá-la.";
    case kSqlNotWritten: return "Não foi possível gravar a tabela; nada foi apagado.";
    // Any value outside the enumeration, such as 0x0600, still gets a text, so callers never
    // receive a null pointer.
    default: return "Erro desconhecido do mecanismo de banco de dados.";
    }
}

// Success returns silently; any other status, known or not, throws an EEngineError carrying the
// status and its text, e.g. kTableInUse (0x0302) gives the table-in-use message.
void CheckStatus(uint16_t status) {
    if (status != kOk) throw EEngineError(status, StatusText(status));
}

}  // namespace engine
