#pragma once
// The data of a benchmark: a ledger in the exact layout the server reads and writes, and the client
// file of the clients server, both drawn from a fixed seed so that every run measures the same
// office. Invoices are numbered in date order across clients, as an office numbers them; each
// client has at least one, a few clients have many; a quarter of the invoices are unpaid, the rest
// carry one to three payments, which gives 1.5 payments per invoice on average and every status.
#include <cstdint>
#include <string>
#include <vector>

struct TBenchSize {
    std::string Name;
    int Clients;
    int Factures;
};

// S, M and L; nothing for any other name.
const TBenchSize* FindBenchSize(const std::string& Name);

struct TBenchData {
    std::string LedgerXml;
    std::string ClientFile;
    // What the requests of the driver pick from.
    std::vector<std::string> ClientCodes;
    std::vector<std::string> FactureCodes;
    // The client holding the most invoices, and the country (Cameroon by city, as its statement is
    // asked for) whose clients hold the most: what the longest statements cover.
    std::string BusiestClient;
    std::string LargestCountry;
    int PaiementCount = 0;
    // The length of the base the clients server answers: every client's eight values joined by ';'.
    size_t BaseLength = 0;
};

constexpr uint32_t BenchSeed = 20261215;

TBenchData GenerateBenchData(int Clients, int Factures, uint32_t Seed = BenchSeed);
