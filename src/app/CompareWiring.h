#pragma once

class QueryController;
class TfrmMain;
class TreeController;

// "Compare Boosters…" in the tree's pop-up menu on a booster: the comparison window
// with the tree's boosters, the reply cache and every reply the query loop resolves.
void wireCompareBoosters(TfrmMain *main, TreeController *tree, QueryController *query);
