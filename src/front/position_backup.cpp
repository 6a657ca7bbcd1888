// Saving and restoring the position's globals, field by field.
#include "front/position_backup.h"
#include "rules/game_position.h"

#include <cstring>

// Every field from the globals.
void save_position(position_backup& b) {
    // The size comes from the array member, so the whole table is copied; the global must hold at
    // least as many bytes and keep the same element type.
    std::memcpy(b.color, ::color, sizeof b.color);
    std::memcpy(b.piece, ::piece, sizeof b.piece);
    b.side = ::side;
    b.other_side = ::other_side;
    b.castle_rights = ::castle_rights;
    b.ep_square = ::ep_square;
    b.fifty_count = ::fifty_count;
    std::memcpy(b.king_square, ::king_square, sizeof b.king_square);
    // Both keys are copied as they stand, not computed again from the board, so they match it only
    // if they matched when the save was made.
    b.dynhash = ::dynhash;
    b.pawn_dynhash = ::pawn_dynhash;
    b.ply = ::ply;
    // Only the length is kept: entries of the game record below it must still be intact when the
    // position is restored.
    b.game_ply = ::game_ply;
    std::memcpy(b.piece_material, ::piece_material, sizeof b.piece_material);
    std::memcpy(b.pawn_material, ::pawn_material, sizeof b.pawn_material);
    std::memcpy(b.pawn_rank, ::pawn_rank, sizeof b.pawn_rank);
    // A bytewise copy, so piece_list must stay trivially copyable.
    std::memcpy(b.piecelist, ::piecelist, sizeof b.piecelist);
    std::memcpy(b.board2pl, ::board2pl, sizeof b.board2pl);
    b.occupied = ::occupied;
    std::memcpy(b.color_sets, ::color_sets, sizeof b.color_sets);
    std::memcpy(b.diagonal_movers, ::diagonal_movers, sizeof b.diagonal_movers);
    std::memcpy(b.line_movers, ::line_movers, sizeof b.line_movers);
    std::memcpy(b.knight_jumpers, ::knight_jumpers, sizeof b.knight_jumpers);
    b.null_nesting = ::null_nesting;
    b.position_serial = ::position_serial;
    b.game_began_at_start = ::game_began_at_start;
    // Just the top is saved, not the moves stacked beneath it.
    b.move_top = ::move_top;
}

// Every global from the fields.
void restore_position(const position_backup& b) {
    // No line here reads what another has written, so the order is free, but a global left out
    // would keep the refused set-up's value.
    std::memcpy(::color, b.color, sizeof b.color);
    std::memcpy(::piece, b.piece, sizeof b.piece);
    ::side = b.side;
    ::other_side = b.other_side;
    ::castle_rights = b.castle_rights;
    ::ep_square = b.ep_square;
    ::fifty_count = b.fifty_count;
    std::memcpy(::king_square, b.king_square, sizeof b.king_square);
    ::dynhash = b.dynhash;
    ::pawn_dynhash = b.pawn_dynhash;
    ::ply = b.ply;
    ::game_ply = b.game_ply;
    std::memcpy(::piece_material, b.piece_material, sizeof b.piece_material);
    std::memcpy(::pawn_material, b.pawn_material, sizeof b.pawn_material);
    std::memcpy(::pawn_rank, b.pawn_rank, sizeof b.pawn_rank);
    // The lists and board2pl must come from the same save.
    std::memcpy(::piecelist, b.piecelist, sizeof b.piecelist);
    std::memcpy(::board2pl, b.board2pl, sizeof b.board2pl);
    ::occupied = b.occupied;
    // Put back directly, not rebuilt from the board restored above.
    std::memcpy(::color_sets, b.color_sets, sizeof b.color_sets);
    std::memcpy(::diagonal_movers, b.diagonal_movers, sizeof b.diagonal_movers);
    std::memcpy(::line_movers, b.line_movers, sizeof b.line_movers);
    std::memcpy(::knight_jumpers, b.knight_jumpers, sizeof b.knight_jumpers);
    ::null_nesting = b.null_nesting;
    ::position_serial = b.position_serial;
    ::game_began_at_start = b.game_began_at_start;
    ::move_top = b.move_top;
}
