// The primitives of extensible records: extension, breaking apart, selection, and the show and equality of record rows.
//
// A record is the cell (TAG_RECORD, fields), the fields a heap list of the field values in
// label order; a field's position n is the number of labels that sort before its own. Each
// routine follows the primitive calling convention: it receives the stack index of the
// redex's root, its arguments above it, the last argument lowest.
#pragma once

void primRecExt(int b);   // _recExt n v r: r with v inserted as field n
void primRecBrk(int b);   // _recBrk n r: the pair (field n of r, r without it)
void primRecSel(int b);   // _recSel n r: field n of r
void primRecShw(int b);   // _recShw l ds n dr r: one field's part of a record's show
void primRecEq(int b);    // _recEq l de n dr p q: one field's part of two records' equality
