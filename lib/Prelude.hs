-- The standard prelude of Kolu, read first at start-up before any other script.
module Prelude where
